// The message of a QuorException* that a call throws, for tests that only
// compare messages.
#pragma once

#include <functional>
#include <string>

#include "halvane/QuorException.h"

namespace halvane {

// The message of the QuorException* that `action` throws, or "" if none.
inline std::string thrownMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (QuorException* e) {
        std::string text = e->message.toUtf8();
        delete e;
        return text;
    }
    return "";
}

}  // namespace halvane
