// UTF-8 <-> UTF-16 conversion for paths, console text and UCS files.
#pragma once

#include <string>
#include <string_view>

namespace halvane {

// How bytes that are not UTF-8 fare. Replaced, each such byte becomes U+FFFD.
// Escaped, each becomes the lone surrogate U+DC80 + its value (U+DC80 to
// U+DCFF), which the way back turns into that byte again: a file name in
// bytes that are not UTF-8 survives the trip through UTF-16.
enum class eInvalidUtf8 { Replaced, Escaped };

// Appends the UTF-16 form of `in` to `out`. Returns false when `in` held an
// invalid sequence.
bool utf8ToUtf16(std::string_view in, std::u16string& out, eInvalidUtf8 invalid = eInvalidUtf8::Replaced);
// Appends the UTF-8 form of `in` to `out`. A lone surrogate becomes U+FFFD,
// except that, Escaped, U+DC80 to U+DCFF become the byte they stand for.
void utf16ToUtf8(std::u16string_view in, std::string& out, eInvalidUtf8 invalid = eInvalidUtf8::Replaced);

}  // namespace halvane
