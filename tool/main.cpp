// POSIX entry point: the arguments arrive as UTF-8 and are handed on as
// UTF-16, as a wide-character entry point would receive them.
#include <vector>

#include "halvane/QuorString.h"
#include "tool/Driver.h"
#include "tool/Interrupts.h"

using namespace halvane;

int main(int argc, char** argv) {
    std::vector<QuorString> wide;
    wide.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) wide.push_back(QuorString::fromUtf8(argv[i]));
    std::vector<const char16_t*> args;
    for (const QuorString& w : wide) args.push_back(w.getCharacters());
    keepOutputsOnInterrupt();
    return halvaneMain(argc, args.data());
}
