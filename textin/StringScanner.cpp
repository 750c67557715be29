/*
 * Delimits a string by its next double quote, neither copying nor consuming its bytes.
 */
#include "textin/StringScanner.h"

namespace halvane {

ScannedToken scanString(InputBuffer& input) {
    int32_t length = input.find(0, '"');
    if (length < 0) {
        ScannedToken token{TokenKind::Error, 0, {}};
        token.error = u"String without closing '\"'";
        return token;
    }
    ScannedToken token{TokenKind::String, length, {}};
    // Points into the buffer, so valid only until the next ensure() or advance().
    token.text = input.data();
    return token;
}

}  // namespace halvane
