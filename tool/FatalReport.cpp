/*
 * Reports the exception that ended a run and frees it: reportFatal takes ownership, so callers
 * must not touch `e` afterwards.
 */
#include "tool/FatalReport.h"

#include "tool/Console.h"

namespace halvane {

void reportFatal(QuorException* e) {
    errorPrint(u"Fatal exception:\n");
    for (QuorException* r = e; r; r = r->previous) {
        errorPrint(u"%s:%li - %s\n", r->file, static_cast<int64_t>(r->line), r->message);
        if (gConverterOptions.verbosity >= 2) break;
    }
    delete e;
}

}  // namespace halvane
