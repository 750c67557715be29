// List mode on several threads: workers convert the listed files into
// memory, and the thread that reads the list commits them in list order,
// so that everything a user sees is as when one file is done at a time.
//
// Only the committing thread opens outputs and prints, and it does so in
// list order, so the outputs, the two streams and the exit code are those of
// one file at a time. A conversion in flight (on a worker, or on the
// committing thread while it waits) opens and reads only its input and
// writes only to memory. Where that could differ from one file at a time, the files
// in flight are committed first: an input that is the output of a file in
// flight is handed out only once they are; a file larger than its share of
// the memory budget is converted, when its turn comes, as one file at a time
// converts it.
#pragma once

#include <cstdint>

#include "tool/ConverterOptions.h"
#include "tool/LineReader.h"
#include "tool/ListedFile.h"

namespace halvane {

// Files in flight are bounded by count (kInFlightPerJob for each job),
// and each holds in memory an input of at most its share of
// kListBudgetBytes, with what it converts to.
inline constexpr uint32_t kInFlightPerJob = 4;
inline constexpr uint64_t kListBudgetBytes = uint64_t(32) << 20;

// Converts every file that `reader` names, up to `jobs` at once: on
// `jobs` - 1 worker threads and on this one while it waits for the next file
// to commit. A conversion that fails ends the run (its QuorException* passes
// up, the files after it untouched) unless keeping going, when it is
// reported and counted.
void runListOnWorkers(LineReader& reader, const ConverterOptions& options, uint32_t jobs, ListTally& tally);

}  // namespace halvane
