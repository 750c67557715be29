/*
 * Expands a UTF-16 format string, appending the result to whatever the target string already
 * holds. Each placeholder names the kind of argument it wants, and the next entry of the argument
 * array is printed only if its own kind agrees, so a mismatch shows as a question mark instead of
 * a misread value.
 */
#include "halvane/QuorFormat.h"

#include <charconv>

namespace halvane {

void quorFormatMismatch(const char*) {}

namespace {
void appendAscii(QuorString& out, const char* begin, const char* end) {
    for (; begin != end; ++begin) out.append(char16_t(static_cast<unsigned char>(*begin)));
}
}  // namespace

void quorFormatInto(QuorString& out, const char16_t* f, const QuorFormatArg* args, size_t count) {
    size_t used = 0;
    for (size_t i = 0; f[i]; ++i) {
        if (f[i] != u'%') {
            out.append(f[i]);
            continue;
        }
        ++i;
        if (f[i] == u'%') {
            out.append(u'%');
            continue;
        }
        size_t precision = SIZE_MAX;
        QuorArgKind want;
        if (f[i] == u's') {
            want = QuorArgKind::Wide;
        } else if (f[i] == u'S' || f[i] == u'.') {
            if (f[i] == u'.') {
                // The digits cap how many bytes are copied. For %.12S the value goes 0, 1, 12, and
                // the loop stops on the S, which the outer loop then steps past.
                precision = 0;
                for (++i; f[i] >= u'0' && f[i] <= u'9'; ++i) precision = precision * 10 + (f[i] - u'0');
            }
            want = QuorArgKind::Narrow;
        } else {
            ++i;  // the 'l' of %li / %lu
            want = f[i] == u'i' ? QuorArgKind::Long : QuorArgKind::ULong;
        }
        if (used >= count || args[used].kind != want) {
            out.append(u'?');
            // A mismatched argument still counts as used, so later placeholders keep lining up
            // with their own arguments.
            ++used;
            continue;
        }
        const QuorFormatArg& a = args[used++];
        char digits[24];
        switch (want) {
            case QuorArgKind::Wide: out.append(a.wide.data(), static_cast<uint32_t>(a.wide.size())); break;
            case QuorArgKind::Narrow: {
                // A narrow text ends at its size, at the precision or at its first NUL, whichever
                // comes first.
                size_t n = 0;
                while (n < a.narrow.size() && n < precision && a.narrow[n] != '\0') ++n;
                appendAscii(out, a.narrow.data(), a.narrow.data() + n);
                break;
            }
            case QuorArgKind::Long: {
                auto r = std::to_chars(digits, digits + sizeof digits, a.sval);
                appendAscii(out, digits, r.ptr);
                break;
            }
            case QuorArgKind::ULong: {
                auto r = std::to_chars(digits, digits + sizeof digits, a.uval);
                appendAscii(out, digits, r.ptr);
                break;
            }
        }
    }
}

}  // namespace halvane
