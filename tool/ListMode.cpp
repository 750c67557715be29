#include "tool/ListMode.h"

#include <memory>
#include <string>
#include <thread>

#include "attrlib/IFile.h"
#include "attrlib/Utf.h"
#include "tool/Console.h"
#include "tool/ConvertFile.h"
#include "tool/FatalReport.h"
#include "tool/ListJobs.h"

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

void echoListedName(const QuorString& name) {
    consolePrint(u"%s\n", shownName(name, gConverterOptions.outputToTerminal));
}

void convertListedFile(const QuorString& name, ListTally& tally) {
    echoListedName(name);
    bool converted = false;
    try {
        converted = convertFile(name, gConverterOptions.outputPath, false);
    } catch (QuorException* e) {
        if (!gConverterOptions.keepGoing) throw;
        reportFatal(e);
    }
    ++(converted ? tally.converted : tally.failed);
}

bool runListMode() {
    gConverterOptions.outputPath.clear();
    const QuorString& listPath = gConverterOptions.inputPath;
    std::unique_ptr<IFile> list(isStreamName(listPath) ? QuorOpenStandardStream(eFileOpenRead)
                                                       : QuorOpenFile(listPath, eFileOpenRead));
    LineReader reader(list.get());
    uint32_t jobs = gConverterOptions.jobs;
    if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
    ListTally tally;
    if (jobs == 1) {
        QuorString name;
        while (nextListedName(reader, name)) convertListedFile(name, tally);
    } else {
        runListOnWorkers(reader, jobs, tally);
    }
    if (gConverterOptions.keepGoing) consolePrint(u"%li converted, %li failed\n", tally.converted, tally.failed);
    return tally.failed == 0;
}
