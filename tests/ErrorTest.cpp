/*
 * Checks how a thrown chain of QuorException records becomes a standard exception or an owned
 * pointer. Both wrappers run a callable: throwAsError rethrows the chain as an Error, while
 * catchRecords returns it, or null when nothing was thrown.
 */
#include "halvane/Error.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

using namespace halvane;

namespace {

// A chain of two records as a library call throws it.
[[noreturn]] void throwChain() {
    // The outer record points to its cause through the last argument; the innermost has null
    // there.
    throw new QuorException(u"outer", 7, u"Cannot load input RBF",
                            new QuorException(u"attrlib/RbfRead", 42, u"the file ends early", nullptr));
}

}  // namespace

TEST(Error, IsAStandardExceptionOwningTheChain) {
    std::string what;
    try {
        halvane::throwAsError([] { throwChain(); });
    } catch (const std::exception& e) {
        // Copied out because the exception ends with this handler.
        what = e.what();
        const auto& error = dynamic_cast<const halvane::Error&>(e);
        halvane::Error copy = error;  // copies share the records
        EXPECT_EQ(&copy.records(), &error.records());
        EXPECT_EQ(copy.records().previous->line, 42u);
    }
    EXPECT_EQ(what, "outer:7 - Cannot load input RBF\nattrlib/RbfRead:42 - the file ends early");
}

TEST(Error, PassesResultsAndOtherExceptionsThrough) {
    EXPECT_EQ(halvane::throwAsError([] { return 5; }), 5);
    // The lambda names its return type because it has no return statement to deduce int from.
    EXPECT_THROW(halvane::throwAsError([]() -> int { throw std::bad_alloc(); }), std::bad_alloc);
}

TEST(Error, CatchRecordsOwnsWhatWasThrown) {
    EXPECT_EQ(halvane::catchRecords([] {}), nullptr);
    std::unique_ptr<QuorException> caught = halvane::catchRecords([] { throwChain(); });
    ASSERT_NE(caught, nullptr);
    EXPECT_EQ(halvane::describe(*caught), "outer:7 - Cannot load input RBF\nattrlib/RbfRead:42 - the file ends early");
}
