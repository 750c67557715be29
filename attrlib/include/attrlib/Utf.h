// UTF-8 <-> UTF-16 conversion for paths, console text and UCS files.
#pragma once

#include <string>
#include <string_view>

// Appends the UTF-16 form of `in` to `out`. Returns false when `in` held an
// invalid sequence; each invalid byte then becomes U+FFFD.
bool utf8ToUtf16(std::string_view in, std::u16string& out);
// Appends the UTF-8 form of `in` to `out`; a lone surrogate becomes U+FFFD.
void utf16ToUtf8(std::u16string_view in, std::string& out);
