#include "tool/ConvertFile.h"

#include <memory>

#include "attrlib/IFile.h"
#include "textin/ConvertTextToRbf.h"
#include "textout/ConvertRbfToText.h"
#include "tool/Console.h"
#include "tool/OutputNames.h"
#include "tool/SameFile.h"

namespace {

// Opening the output truncates it, so it must be neither the file being read
// nor the list being worked through. Most outputs do not exist yet, and one
// look at the output settles those.
bool wouldOverwriteSource(const QuorString& inputPath, const QuorString& outputName) {
    FileIdentity output, source;
    if (!identifyFile(outputName, output)) return false;
    if (identifyFile(inputPath, source) && source == output) {
        errorPrint(u"Cannot open output file '%s' as it is the input file '%s'\n", outputName, inputPath);
        return true;
    }
    if (gConverterOptions.listMode && identifyFile(gConverterOptions.inputPath, source) && source == output) {
        errorPrint(u"Cannot open output file '%s' as it is the list file '%s'\n", outputName,
                   gConverterOptions.inputPath);
        return true;
    }
    return false;
}

}  // namespace

bool convertFile(const QuorString& inputPath, const QuorString& outputPath) {
    // Declared in this order so that the output is released before the input.
    std::unique_ptr<IFile> input(QuorOpenFileNoThrow(inputPath, eFileOpenRead));
    if (!input) {
        // The output is left untouched: nothing could be written to it.
        errorPrint(u"Cannot open input file '%s'\n", inputPath);
        return false;
    }
    QuorString outputName = outputPath.isEmpty() ? deriveOutputName(inputPath) : outputPath;
    if (wouldOverwriteSource(inputPath, outputName)) return false;
    std::unique_ptr<IFile> output(QuorOpenFileNoThrow(outputName, eFileOpenWrite));
    if (!output) {
        errorPrint(u"Cannot open output file '%s'\n", outputName);
        return false;
    }
    if (isRbfPath(inputPath)) {
        consolePrint(u"Converting RBF to text...\n");
        convertRbfToText(input.get(), output.get());
    } else {
        consolePrint(u"Converting text to RBF...\n");
        convertTextToRbf(input.get(), output.get());
    }
    output->close();
    return true;
}
