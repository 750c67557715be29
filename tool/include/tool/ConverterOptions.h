// The process-wide settings record, filled from the command line (and the UCS
// load) before the first conversion and only read afterwards.
#pragma once

#include <cstdint>

#include "halvane/QuorString.h"
#include "textin/ConvertTextToRbf.h"
#include "textout/TextWriterSettings.h"

namespace halvane {

class UcsFile;

struct ConverterOptions {
    QuorString inputPath;                  // -i
    QuorString outputPath;                 // -o; cleared by list mode
    QuorString ucsPath;                    // -u
    UcsFile* ucsFile = nullptr;            // owned by the driver while it runs
    int32_t ucsThreshold = 100;            // -U
    int32_t verbosity = 1;                 // -q sets 2 (quiet), -v sets 0 (verbose)
    uint8_t separator = '|';               // -p
    bool sortValues = true;                // -s clears
    bool cacheData = true;                 // -c and -R clear
    RbfLayout layout = RbfLayout::Normal;  // -R sets canonical
    bool listMode = false;                 // -L sets
    bool exactFloats = false;              // -e sets
    uint32_t jobs = 0;                     // -j; files at once (-L), else threads for one; 0: the hardware's
    bool json = false;                     // -J: RBF with derived names, and standard input and output, as JSON
    bool dataOnStandardOutput = false;     // the output is standard output: console lines go to standard error
    bool keepGoing = false;                // -k: a failed conversion does not end list mode
    bool showHelp = false;                 // --help or -h: print the usage lines, convert nothing
    bool showVersion = false;              // --version: print the version, convert nothing
    bool errorsToTerminal = false;         // standard error is a terminal (found at start)
    bool outputToTerminal = false;         // standard output is a terminal (found at start)
};

extern ConverterOptions gConverterOptions;

// What each converter takes from the record.
TextWriterSettings textWriterSettings(const ConverterOptions& options);
ToRbfSettings toRbfSettings(const ConverterOptions& options);

}  // namespace halvane
