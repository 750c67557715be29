#include "tool/ListedNames.h"

QuorString nameOfBytes(const std::string& bytes, const QuorString&) { return QuorString::fromUtf8(bytes); }
