/*
 * Returns the one-character-per-byte text unchanged as the name, ignoring the bytes.
 */
#include "tool/ListedNames.h"

namespace halvane {

QuorString nameOfBytes(const std::string&, const QuorString& asRead) { return asRead; }

}  // namespace halvane
