#include "tool/Driver.h"

#include <new>

#include "halvane/QuorException.h"
#include "halvane/UcsFile.h"
#include "tool/CommandLine.h"
#include "tool/Console.h"
#include "tool/ConvertFile.h"
#include "tool/ExitCodes.h"
#include "tool/FatalReport.h"
#include "tool/ListMode.h"
#include "tool/SameFile.h"
#include "tool/Usage.h"

namespace halvane {

namespace {

// Equal names ignoring case, or two names of one existing file.
// "-" names a standard stream, which this never applies to.
bool namesSameFile(const QuorString& input, const QuorString& output) {
    if (isStreamName(input) || isStreamName(output)) return false;
    return input.compareCaseless(output) == 0 || isSameFile(input, output);
}

}  // namespace

int halvaneMain(int argc, const char16_t* const* argv) {
    ConverterOptions& options = gConverterOptions;
    if (int code = parseCommandLine(argc, argv, options)) return code;
    if (options.showHelp) {
        printHelp(argc > 0 ? QuorString(argv[0]) : QuorString());
        return eExitSuccess;
    }
    if (options.showVersion) {
        consoleWrite(stdout, QuorString(u"halvane " HALVANE_VERSION "\n"));
        return eExitSuccess;
    }

    // Data written to standard output stays clean: progress goes to standard error.
    options.dataOnStandardOutput =
        !options.listMode &&
        (isStreamName(options.outputPath) || (isStreamName(options.inputPath) && options.outputPath.isEmpty()));
    options.errorsToTerminal = consoleIsTerminal(stderr);
    options.outputToTerminal = consoleIsTerminal(stdout);
    consolePrint(u"** Halvane **\n");
    if (options.inputPath.isEmpty()) {
        printUsage(argc > 0 ? QuorString(argv[0]) : QuorString());
        return eExitNoInput;
    }
    if (namesSameFile(options.inputPath, options.outputPath)) {
        errorPrint(u"Expected input file and output file to be different files");
        return eExitSameFile;
    }

    bool success = false;
    try {
        if (!options.ucsPath.isEmpty()) {
            // Stored before loading so that a failed load is released below too.
            options.ucsFile = new UcsFile();
            options.ucsFile->loadFromFile(options.ucsPath);
        }
        success =
            options.listMode ? runListMode(options) : convertFile(options.inputPath, options.outputPath, true, options);
    } catch (QuorException* e) {
        success = false;
        reportFatal(e);
    } catch (const std::bad_alloc&) {
        // A file too large for the memory at hand (the arrays it needed are
        // released by now) is a failed run, not a crash.
        success = false;
        reportFatal(new QuorException(nullptr, u"Out of memory"));
    }
    delete options.ucsFile;
    options.ucsFile = nullptr;

    if (!success) return eExitFailed;
    consolePrint(u"Done\n");
    return eExitSuccess;
}

}  // namespace halvane
