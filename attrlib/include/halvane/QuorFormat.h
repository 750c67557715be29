// The one printf-style formatter of the system. It knows exactly these
// conversions, and checks a format literal against its arguments at compile
// time, so a mismatch cannot build:
//   %s     wide text   (QuorString, const char16_t*)
//   %S     narrow text (std::string_view, const char*); each byte becomes one unit
//   %.NS   narrow text cut to at most N bytes
//   %li    signed integer
//   %lu    unsigned integer
//   %%     a percent sign
// Narrow text also ends at its first zero byte.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "halvane/QuorString.h"

namespace halvane {

enum class QuorArgKind : uint8_t { Wide, Narrow, Long, ULong };

template <class T>
consteval QuorArgKind quorArgKindOf() {
    using U = std::remove_cvref_t<std::decay_t<T>>;
    if constexpr (std::is_same_v<U, QuorString> || std::is_same_v<U, const char16_t*> || std::is_same_v<U, char16_t*>)
        return QuorArgKind::Wide;
    else if constexpr (std::is_same_v<U, std::string_view> || std::is_same_v<U, const char*> ||
                       std::is_same_v<U, char*>)
        return QuorArgKind::Narrow;
    else if constexpr (std::is_integral_v<U> && !std::is_same_v<U, bool> && std::is_signed_v<U> &&
                       !std::is_same_v<U, char>)
        return QuorArgKind::Long;
    else if constexpr (std::is_integral_v<U> && !std::is_same_v<U, bool> && std::is_unsigned_v<U> &&
                       !std::is_same_v<U, char16_t> && !std::is_same_v<U, char32_t> && !std::is_same_v<U, char8_t> &&
                       !std::is_same_v<U, unsigned char>)
        return QuorArgKind::ULong;
    else
        static_assert(sizeof(U) == 0, "type cannot be formatted");
}

struct QuorFormatArg {
    QuorArgKind kind;
    union {
        std::u16string_view wide;
        std::string_view narrow;
        long long sval;
        unsigned long long uval;
    };
    QuorFormatArg(const QuorString& s) : kind(QuorArgKind::Wide), wide(s.view()) {}
    QuorFormatArg(const char16_t* s)
        : kind(QuorArgKind::Wide), wide(s ? std::u16string_view(s) : std::u16string_view()) {}
    QuorFormatArg(std::string_view s) : kind(QuorArgKind::Narrow), narrow(s) {}
    QuorFormatArg(const char* s) : kind(QuorArgKind::Narrow), narrow(s ? std::string_view(s) : std::string_view()) {}
    template <std::signed_integral T>
    QuorFormatArg(T v) : kind(QuorArgKind::Long), sval(v) {}
    template <std::unsigned_integral T>
    QuorFormatArg(T v) : kind(QuorArgKind::ULong), uval(v) {}
};

// Reached only during constant evaluation of a bad format; not being
// constexpr, it turns the mistake into a compile error.
void quorFormatMismatch(const char* why);

namespace quor_detail {
consteval void checkFormat(const char16_t* f, const QuorArgKind* kinds, size_t count) {
    size_t used = 0;
    for (size_t i = 0; f[i]; ++i) {
        if (f[i] != u'%') continue;
        ++i;
        QuorArgKind want;
        if (f[i] == u'%') continue;
        if (f[i] == u's')
            want = QuorArgKind::Wide;
        else if (f[i] == u'S')
            want = QuorArgKind::Narrow;
        else if (f[i] == u'.') {
            ++i;
            if (f[i] < u'0' || f[i] > u'9') quorFormatMismatch("%. needs a precision");
            while (f[i] >= u'0' && f[i] <= u'9') ++i;
            if (f[i] != u'S') quorFormatMismatch("precision is only for %S");
            want = QuorArgKind::Narrow;
        } else if (f[i] == u'l' && f[i + 1] == u'i') {
            ++i;
            want = QuorArgKind::Long;
        } else if (f[i] == u'l' && f[i + 1] == u'u') {
            ++i;
            want = QuorArgKind::ULong;
        } else {
            quorFormatMismatch("unknown conversion");
            return;
        }
        if (used >= count) quorFormatMismatch("too few arguments for the format");
        if (kinds[used] != want) quorFormatMismatch("argument does not match its conversion");
        ++used;
    }
    if (used != count) quorFormatMismatch("too many arguments for the format");
}
}  // namespace quor_detail

// A wide format literal checked against the argument types Args. It also
// keeps where it was written, for error records: the file and line defaults
// are taken at the caller, by the compilers' built-ins (clang 14 cannot use
// libstdc++'s std::source_location).
template <class... Args>
class QuorFormatString {
public:
    template <size_t N>
    consteval QuorFormatString(const char16_t (&text)[N], const char* file = __builtin_FILE(),
                               unsigned line = __builtin_LINE())
        : text_(text), file_(file), line_(line) {
        constexpr QuorArgKind kinds[sizeof...(Args) + 1] = {quorArgKindOf<Args>()..., QuorArgKind::Wide};
        quor_detail::checkFormat(text, kinds, sizeof...(Args));
    }
    const char16_t* text() const { return text_; }
    // The source file as the compiler names it, and the line.
    const char* file() const { return file_; }
    uint32_t line() const { return line_; }

private:
    const char16_t* text_;
    const char* file_;
    uint32_t line_;
};

template <class... Args>
using QuorFormatFor = QuorFormatString<std::type_identity_t<Args>...>;

// Appends `format` filled with `args` to `out`. The kinds were checked at
// compile time; at run time an argument of the wrong kind is written as "?".
void quorFormatInto(QuorString& out, const char16_t* format, const QuorFormatArg* args, size_t count);

template <class... Args>
QuorString QuorFormat(QuorFormatFor<Args...> format, const Args&... args) {
    QuorString out;
    const QuorFormatArg list[sizeof...(Args) + 1] = {QuorFormatArg(args)..., QuorFormatArg(0u)};
    quorFormatInto(out, format.text(), list, sizeof...(Args));
    return out;
}

}  // namespace halvane
