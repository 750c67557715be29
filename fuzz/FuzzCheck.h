// What the fuzz targets share: how a broken promise is reported, and how a
// refusal is told from a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "halvane/QuorException.h"

namespace halvane {

// A message on standard error, then abort(), which both the fuzzing engine
// and the replay runner report as a crash of the input at hand.
[[noreturn]] inline void fuzzFail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

inline void fuzzCheck(bool holds, const char* what) {
    if (!holds) fuzzFail(what);
}

// Runs `action`. Returns the message of the QuorException* it throws, or
// nothing when it returns. Any other exception escapes, and so crashes.
template <class Action>
std::optional<QuorString> quorRefusal(Action&& action) {
    try {
        action();
    } catch (QuorException* e) {
        QuorString message = e->message;
        delete e;
        if (message.isEmpty()) fuzzFail("a refusal without a message");
        return message;
    }
    return std::nullopt;
}

}  // namespace halvane
