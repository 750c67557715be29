// The library's error records as a standard exception, and the one place
// where code that still receives a thrown QuorException* takes ownership.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "halvane/QuorException.h"

namespace halvane {

// One "file:line - message" line for `records` and each record it wraps,
// outermost first, as the command-line tool prints them (without its
// "Fatal exception:" heading).
std::string describe(const QuorException& records);

// A library error that `catch (const std::exception&)` sees. It owns the
// chain of records; copies share it. what() is describe(records()).
class Error : public std::runtime_error {
public:
    explicit Error(std::unique_ptr<QuorException> records);

    const QuorException& records() const noexcept { return *records_; }

private:
    std::shared_ptr<const QuorException> records_;
};

// Runs `action`. Returns the chain it threw as a QuorException*, now owned,
// or null when it returned.
template <class Action>
std::unique_ptr<QuorException> catchRecords(Action&& action) {
    try {
        std::forward<Action>(action)();
    } catch (QuorException* e) {
        return std::unique_ptr<QuorException>(e);
    }
    return nullptr;
}

// Runs `action` and returns what it returns; a chain it throws as a
// QuorException* arrives as an Error.
template <class Action>
decltype(auto) throwAsError(Action&& action) {
    try {
        return std::forward<Action>(action)();
    } catch (QuorException* e) {
        throw Error(std::unique_ptr<QuorException>(e));
    }
}

}  // namespace halvane
