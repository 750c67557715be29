/*
 * Converts the files named in a list and reports whether none failed. The list comes from standard
 * input or a path, and the job count chooses between the loop here and worker threads. Both routes
 * add to one tally, which decides the summary and the result.
 */
#include "tool/ListMode.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "halvane/IFile.h"
#include "tool/Console.h"
#include "tool/ConvertFile.h"
#include "tool/ListJobs.h"
#include "tool/ListedFile.h"
#include "tool/ListedNames.h"

namespace halvane {

bool runListMode(const ConverterOptions& options) {
    const QuorString& listPath = options.inputPath;
    std::unique_ptr<IFile> list(isStreamName(listPath) ? QuorOpenStandardStream(eFileOpenRead)
                                                       : QuorOpenFile(listPath, eFileOpenRead));
    LineReader reader(list.get());
    uint32_t jobs = options.jobs;
    // hardware_concurrency may return 0 when it cannot tell; max turns that into 1, which takes
    // the single-thread loop.
    if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
    ListTally tally;
    if (jobs == 1) {
        QuorString name;
        while (nextListedName(reader, name)) convertListedFile(name, options, tally);
    } else {
        runListOnWorkers(reader, options, jobs, tally);
    }
    if (options.keepGoing) consolePrint(u"%li converted, %li failed\n", tally.converted, tally.failed);
    return tally.failed == 0;
}

}  // namespace halvane
