#include "tool/ListedNames.h"

QuorString nameOfBytes(const std::string&, const QuorString& asRead) { return asRead; }
