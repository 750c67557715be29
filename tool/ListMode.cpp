#include "tool/ListMode.h"

#include <memory>
#include <string>

#include "attrlib/IFile.h"
#include "attrlib/Utf.h"
#include "tool/Console.h"
#include "tool/ConvertFile.h"
#include "tool/LineReader.h"

QuorString listedName(const QuorString& line) {
    QuorString name = line.trimWhitespace();
    std::string bytes;
    for (uint32_t i = 0; i < name.length(); ++i) {
        if (name[i] > 0xFF) return name;
        bytes.push_back(static_cast<char>(name[i]));
    }
    std::u16string decoded;
    if (!utf8ToUtf16(bytes, decoded)) return name;
    return QuorString(decoded);
}

bool runListMode() {
    bool success = true;
    gConverterOptions.outputPath.clear();
    std::unique_ptr<IFile> list(QuorOpenFile(gConverterOptions.inputPath, eFileOpenRead));
    LineReader reader(list.get());
    while (!reader.atEnd) {
        QuorString name = listedName(reader.readLine());
        if (name.isEmpty()) continue;
        consolePrint(u"%s\n", shownName(name, gConverterOptions.outputToTerminal));
        if (!convertFile(name, gConverterOptions.outputPath)) success = false;
    }
    return success;
}
