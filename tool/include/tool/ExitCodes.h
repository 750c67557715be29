// The process exit codes. On POSIX the shell sees them modulo 256, so -1 is
// 255 and -10 is 246; Windows keeps all 32 bits, so -10 is 0xFFFFFFF6.
#pragma once

namespace halvane {

enum eExitCode : int {
    eExitSuccess = 0,         // every conversion succeeded
    eExitUnknownSwitch = -1,  // unrecognised switch
    eExitMissingValue = -2,   // a switch's value is missing
    eExitNotASwitch = -3,     // an argument is not a switch
    eExitNoInput = -4,        // no input file named
    eExitSameFile = -5,       // input and output name the same file
    eExitFailed = -10,        // a file failed to open, or an error escaped
};

}  // namespace halvane
