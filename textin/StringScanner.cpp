#include "textin/StringScanner.h"

#include <cstring>

namespace halvane {

ScannedToken scanString(InputBuffer& input) {
    int32_t length = 0;
    for (;;) {
        // The bytes already read are searched at once; ensure() runs only at
        // their end, where it would read.
        int32_t available = input.available();
        const void* quote = std::memchr(input.data() + length, '"', size_t(available - length));
        if (quote) {
            length = int32_t(static_cast<const char*>(quote) - input.data());
            break;
        }
        length = available;
        if (!input.ensure(length)) {
            ScannedToken token{TokenKind::Error, 0, {}};
            token.error = u"String without closing '\"'";
            return token;
        }
    }
    ScannedToken token{TokenKind::String, length, {}};
    token.text = input.data();
    return token;
}

}  // namespace halvane
