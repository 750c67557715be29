// What happens when the user or the system ends the process: on SIGINT,
// SIGTERM and SIGHUP (Ctrl+C, Ctrl+Break and closing the console on
// Windows) the new files of the outputs being replaced are removed before
// the process ends as the signal says, so every old output stays as it was.
// Called once by the entry point, before any other thread starts.
#pragma once

namespace halvane {

void keepOutputsOnInterrupt();

}  // namespace halvane
