#include "tool/ListedNames.h"

#include <string>

#include "halvane/Utf.h"

namespace halvane {

QuorString trimmedName(const QuorString& line) {
    QuorString name = line.trimWhitespace();
    // Explorer's "Copy as path" wraps a name in double quotes, which no
    // Windows file name holds; a quote anywhere else stays part of the name.
    uint32_t last = name.length() - 1;
    if (name.length() >= 2 && name[0] == u'"' && name[last] == u'"' &&
        name.indexOf(u'"', 1, last) == QuorString::npos) {
        return name.mid(1, last - 1);
    }
    return name;
}

QuorString listedName(const QuorString& line) {
    QuorString name = trimmedName(line);
    std::string bytes;
    for (uint32_t i = 0; i < name.length(); ++i) {
        if (name[i] > 0xFF) return name;
        bytes.push_back(static_cast<char>(name[i]));
    }
    std::u16string decoded;
    if (!utf8ToUtf16(bytes, decoded)) return nameOfBytes(bytes, name);
    return QuorString(decoded);
}

bool nextListedName(LineReader& reader, QuorString& name) {
    while (!reader.atEnd) {
        QuorString line = reader.readLine();
        // A UTF-16 list holds its names as they are.
        name = reader.utf16 ? trimmedName(line) : listedName(line);
        if (!name.isEmpty()) return true;
    }
    return false;
}

}  // namespace halvane
