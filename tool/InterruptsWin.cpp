// The console calls its control handlers on a thread of its own; returning
// FALSE hands the event on to the default handler, which ends the process.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "halvane/IFile.h"
#include "tool/Interrupts.h"

namespace halvane {

namespace {

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: QuorAbandonReplacements(); break;
        default: break;
    }
    return FALSE;
}

}  // namespace

void keepOutputsOnInterrupt() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

}  // namespace halvane
