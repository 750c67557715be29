#include "tool/ConvertFile.h"

#include <memory>

#include "attrlib/IFile.h"
#include "textin/ConvertTextToRbf.h"
#include "textout/ConvertRbfToText.h"
#include "tool/Console.h"
#include "tool/OutputNames.h"
#include "tool/SameFile.h"

namespace {

QuorString shown(const QuorString& name) { return shownName(name, gConverterOptions.errorsToTerminal); }

// Opening the output truncates it, so it must be neither a file being read
// (the input, the loaded UCS table) nor the list being worked through. Most
// outputs do not exist yet, and one look at the output settles those.
bool wouldOverwriteSource(const QuorString& inputPath, const QuorString& outputName) {
    FileIdentity output, source;
    if (!identifyFile(outputName, output)) return false;
    const QuorString* reads[] = {&inputPath, &gConverterOptions.ucsPath};
    for (const QuorString* read : reads) {
        if (read->isEmpty() || !identifyFile(*read, source) || source != output) continue;
        errorPrint(u"Cannot open output file '%s' as it is the input file '%s'\n", shown(outputName), shown(*read));
        return true;
    }
    if (gConverterOptions.listMode && identifyFile(gConverterOptions.inputPath, source) && source == output) {
        errorPrint(u"Cannot open output file '%s' as it is the list file '%s'\n", shown(outputName),
                   shown(gConverterOptions.inputPath));
        return true;
    }
    return false;
}

}  // namespace

void printStatistics(const RbfStatistics& stats) {
    verbosePrint(u"RBF stats:\n");
    verbosePrint(u"  %lu tables\n", stats.tables);
    verbosePrint(u"  %lu keys\n", stats.keys);
    verbosePrint(u"  %lu data items via %lu indicies\n", stats.dataItems, stats.indexEntries);
    verbosePrint(u"  %lu strings over %lu bytes\n", stats.strings, stats.stringBytes);
    verbosePrint(u"  %lu bytes saved by caching\n", stats.bytesSavedByCaching);
}

void reportInputNotOpened(const QuorString& inputPath) {
    errorPrint(u"Cannot open input file '%s'\n", shown(inputPath));
}

std::unique_ptr<IFile> openOutput(const QuorString& inputPath, const QuorString& outputName) {
    if (wouldOverwriteSource(inputPath, outputName)) return nullptr;
    std::unique_ptr<IFile> output(QuorOpenFileNoThrow(outputName, eFileOpenWrite));
    if (!output) errorPrint(u"Cannot open output file '%s'\n", shown(outputName));
    return output;
}

void announceConversion(bool toText) {
    if (toText)
        consolePrint(u"Converting RBF to text...\n");
    else
        consolePrint(u"Converting text to RBF...\n");
}

void convertOpened(bool toText, IFile* input, IFile* output, RbfStatistics& stats) {
    if (toText)
        convertRbfToText(input, output, textWriterSettings(gConverterOptions));
    else
        stats = convertTextToRbf(input, output, rbfWriteSettings(gConverterOptions));
}

bool convertFile(const QuorString& inputPath, const QuorString& outputPath) {
    // Declared in this order so that the output is released before the input.
    std::unique_ptr<IFile> input(QuorOpenFileNoThrow(inputPath, eFileOpenRead));
    if (!input) {
        // The output is left untouched: nothing could be written to it.
        reportInputNotOpened(inputPath);
        return false;
    }
    QuorString outputName = outputPath.isEmpty() ? deriveOutputName(inputPath) : outputPath;
    std::unique_ptr<IFile> output = openOutput(inputPath, outputName);
    if (!output) return false;
    bool toText = isRbfPath(inputPath);
    announceConversion(toText);
    RbfStatistics stats;
    convertOpened(toText, input.get(), output.get(), stats);
    if (!toText) printStatistics(stats);
    output->close();
    return true;
}
