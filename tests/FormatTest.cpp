/*
 * Checks the message formatter against exact UTF-16 text, together with the exception type that
 * builds its message through the same format syntax. The formatting tests turn each result into a
 * standard string and compare it whole, so a stray or missing unit fails. The exception tests then
 * look at what travels with the message: the source name, the line and the wrapped exception,
 * which the outer one owns. Exceptions here are heap objects passed by pointer, so each test
 * deletes the one it ends up holding.
 */
#include <gtest/gtest.h>

#include "halvane/QuorException.h"
#include "halvane/QuorFormat.h"

using namespace halvane;

namespace {

// Copies the units out, so the result outlives a temporary QuorString passed in.
std::u16string fmt(const QuorString& s) { return std::u16string(s.view()); }

TEST(Format, EachConversion) {
    QuorString path(u"a.rbf");
    EXPECT_EQ(fmt(QuorFormat(u"Cannot open input file '%s'\n", path)), u"Cannot open input file 'a.rbf'\n");
    EXPECT_EQ(fmt(QuorFormat(u"[%s]", u"wide")), u"[wide]");
    // The lowest 32-bit value is written as a difference because 2147483648 does not fit an int.
    EXPECT_EQ(fmt(QuorFormat(u"%li|%li|%lu", -2147483647 - 1, 42, 4294967295u)), u"-2147483648|42|4294967295");
    EXPECT_EQ(fmt(QuorFormat(u"100%%")), u"100%");
    EXPECT_EQ(fmt(QuorFormat(u"<%S>", "narrow")), u"<narrow>");
}

TEST(Format, NarrowPrecisionStopsAtCountOrZeroByte) {
    std::string_view longText("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(fmt(QuorFormat(u"at \"%.20S\"", longText)), u"at \"abcdefghijklmnopqrst\"");
    // The explicit length 5 keeps the zero byte inside the view. Output stops there after two
    // units, although both the view and the precision of 20 would allow more.
    EXPECT_EQ(fmt(QuorFormat(u"%.20S", std::string_view("ab\0cd", 5))), u"ab");
    EXPECT_EQ(fmt(QuorFormat(u"%.20S", std::string_view("xy"))), u"xy");
    // Bytes above 0x7F become one unit each.
    EXPECT_EQ(fmt(QuorFormat(u"%S", std::string_view("\xE9"))), u"\u00E9");
}

TEST(Format, ExceptionBuildsMessageAndOwnsChain) {
    auto* inner = new QuorException(u"inner", 1, QuorString(u"cause"), nullptr);
    auto* outer = new QuorException(u".\\main", 633, inner, u"on line %li, at \"%.20S\":\n%s %s", 7,
                                    std::string_view("x"), u"Unexpected key", u"(was expecting a value)");
    EXPECT_EQ(fmt(outer->message), u"on line 7, at \"x\":\nUnexpected key (was expecting a value)");
    EXPECT_EQ(outer->line, 633u);
    EXPECT_EQ(outer->previous, inner);
    delete outer;  // releases inner too (checked by the sanitizer build)
}

TEST(Format, ExceptionNamesTheFileAndLineOfItsFormat) {
    uint32_t line = 0;
    try {
        // The comma finishes the assignment before the throw, so the handler reads the line
        // already set.
        line = __LINE__, throw new QuorException(nullptr, u"at %lu", 1u);  // one line: the throw's
    } catch (QuorException* e) {
        EXPECT_EQ(e->file, QuorString(u"tests/FormatTest"));
        EXPECT_EQ(e->line, line);
        EXPECT_EQ(fmt(e->message), u"at 1");
        delete e;
    }
}

TEST(Format, SourceNameFromTheTopOfTheTree) {
    struct Case {
        const char* compilerPath;
        std::u16string_view name;
    };
    // Backslashes become slashes, and just the last extension goes: "Format.Test.cpp" keeps
    // ".Test". The dot in "tool.d/main" belongs to a folder, so nothing is cut there.
    const Case cases[] = {
        {"attrlib/RbfRead.cpp", u"attrlib/RbfRead"},
        {"attrlib\\RbfRead.cpp", u"attrlib/RbfRead"},
        {"attrlib/include/attrlib/QuorFormat.h", u"attrlib/include/attrlib/QuorFormat"},
        {"tests/Format.Test.cpp", u"tests/Format.Test"},
        {"tool.d/main", u"tool.d/main"},
    };
    for (const Case& c : cases) EXPECT_EQ(fmt(QuorException::sourceName(c.compilerPath)), c.name) << c.compilerPath;
}

}  // namespace
