/*
 * Builds the name from the line's raw bytes through fromUtf8, ignoring the wide text.
 */
#include "tool/ListedNames.h"

namespace halvane {

QuorString nameOfBytes(const std::string& bytes, const QuorString&) { return QuorString::fromUtf8(bytes); }

}  // namespace halvane
