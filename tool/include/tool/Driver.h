// The wide entry point: command line, banner, checks, UCS table, the
// conversion(s), the fatal report and the exit code (see ExitCodes.h).
#pragma once

namespace halvane {

int halvaneMain(int argc, const char16_t* const* argv);

}  // namespace halvane
