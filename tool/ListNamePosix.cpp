#include "tool/ListMode.h"

QuorString nameOfBytes(const std::string& bytes, const QuorString&) { return QuorString::fromUtf8(bytes); }
