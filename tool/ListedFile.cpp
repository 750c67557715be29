/*
 * Converts one listed file and counts its outcome, whether convertFile returns or throws.
 */
#include "tool/ListedFile.h"

#include "halvane/QuorException.h"
#include "tool/Console.h"
#include "tool/ConvertFile.h"
#include "tool/FatalReport.h"

namespace halvane {

void echoListedName(const QuorString& name, const ConverterOptions& options) {
    consolePrint(u"%s\n", shownName(name, options.outputToTerminal));
}

void failListedFile(QuorException* e, const ConverterOptions& options, ListTally& tally) {
    // The tally is untouched on this path and whoever catches e takes it over; past this line
    // reportFatal deletes it.
    if (!options.keepGoing) throw e;
    reportFatal(e);
    ++tally.failed;
}

void convertListedFile(const QuorString& name, const ConverterOptions& options, ListTally& tally) {
    echoListedName(name, options);
    bool converted = false;
    try {
        converted = convertFile(name, QuorString(), false, options);
    } catch (QuorException* e) {
        failListedFile(e, options, tally);
        // failListedFile has already counted the failure; going on would count the file twice.
        return;
    }
    ++(converted ? tally.converted : tally.failed);
}

}  // namespace halvane
