// Syntax errors of the text reader and the scanners: the exact message, the
// line it names and the input it quotes.
#include <gtest/gtest.h>

#include <string>

#include "halvane/MemoryFile.h"
#include "halvane/QuorException.h"
#include "halvane/QuorFormat.h"
#include "halvane/RbfLimits.h"
#include "halvane/RbfWriter.h"
#include "tests/support/FakeFile.h"
#include "textin/ConvertTextToRbf.h"
#include "textin/TextAttributeReader.h"

using namespace halvane;

namespace {

struct Failure {
    uint32_t codeLine = 0;  // 0 when the input was accepted
    std::string message;
};

Failure convertFailure(IFile& input) {
    MemoryFile output;
    try {
        convertTextToRbf(&input, &output);
    } catch (QuorException* e) {
        Failure f{e->line, e->message.toUtf8()};
        EXPECT_EQ(e->file, QuorString(u".\\main"));
        EXPECT_EQ(e->previous, nullptr);
        EXPECT_EQ(output.written(), "") << "nothing is written after an error";
        delete e;
        return f;
    }
    return {};
}

Failure convertFailure(std::string_view text) {
    MemoryFile input(text);
    return convertFailure(input);
}

// The message as it reaches the console in UTF-8: each quoted byte is one
// character, so bytes above 0x7F appear as two.
std::string at(int line, std::string_view quoted, std::string_view what) {
    return QuorFormat(u"Error while reading text file; on line %li, at \"%.20S\":\n%S", line, quoted, what).toUtf8();
}

// Checks an error whose quote may stop early at the end of the input read so
// far: the quote must be a prefix of `quoted`.
void expectErrorAt(const std::string& message, int line, std::string_view quoted, std::string_view what) {
    std::string head = "Error while reading text file; on line " + std::to_string(line) + ", at \"";
    std::string tail = "\":\n" + std::string(what);
    ASSERT_TRUE(message.starts_with(head) && message.ends_with(tail)) << message;
    std::string shown = message.substr(head.size(), message.size() - head.size() - tail.size());
    EXPECT_TRUE(QuorFormat(u"%S", quoted).toUtf8().starts_with(shown)) << shown;
}

struct ErrorCase {
    std::string_view text;
    int line;
    std::string_view quoted;
    std::string_view message;
};

using namespace std::string_view_literals;

const ErrorCase kSyntaxErrors[] = {
    // Top level
    {"a: 1;", 1, "a: 1;", "Unexpected key (was expecting a value)"},
    {"}", 1, "}", "Unexpected end of table (was expecting a value)"},
    {". {}", 1, ". {}", "Unexpected character (was expecting a value)"},
    {":", 1, ":", "Unexpected key/value seperator (was expecting a value)"},
    {";", 1, ";", "Unexpected end of statement (was expecting a value)"},
    {"{};\n{}", 2, "{}", "Unexpected table (was expecting end of file)"},
    {"{}; x", 1, "x", "Unexpected key (was expecting end of file)"},
    {"{}\n-- fine\n;\n-- fine\n\"", 5, "\"", "Unexpected string (was expecting end of file)"},
    {"5; 6", 1, "6", "Unexpected number (was expecting end of file)"},
    {"{} {}", 1, "{}", "Unexpected table (was expecting a semicolon)"},
    // Inside a table
    {"{a 1;}", 1, "1;}", "Unexpected number (was expecting a ':')"},
    {"{1a: 2;}", 1, "1a: 2;}", "Unexpected number (was expecting a key or end of table)"},
    {"{-a: 2;}", 1, "-a: 2;}", "Unexpected number (was expecting a key or end of table)"},
    {"{a: 1}", 1, "}", "Unexpected end of table (was expecting a semicolon)"},
    {"{a: 1;;}", 1, ";}", "Unexpected end of statement (was expecting a key or end of table)"},
    {"{a:: 1;}", 1, ": 1;}", "Unexpected key/value seperator (was expecting a value)"},
    {"{a: b;}", 1, "b;}", "Unexpected key (was expecting a value)"},
    {"{a: tru;}", 1, "tru;}", "Unexpected key (was expecting a value)"},
    {"{a: falsey;}", 1, "y;}", "Unexpected key (was expecting a semicolon)"},
    {"{a: \"x\"\"y\";}", 1, "\"y\";}", "Unexpected string (was expecting a semicolon)"},
    // Quoted keys: one that is never closed (a doubled quote does not close
    // it), one without its ':', and JSON, whose ',' ends nothing here.
    {"{\"a\"\": 1;}", 1, "a\"\": 1;}", "Key without closing '\"' (was expecting a key or end of table)"},
    {"{\n\"a b\" 1;}", 2, "1;}", "Unexpected number (was expecting a ':')"},
    {"{\"a\": 1, \"b\": 2}", 1, ", \"b\": 2}", "Invalid character (was expecting a semicolon)"},
    {"{a: \"x\"; \"b\": {} \"c\": 1;}", 1, "\"c\": 1;}", "Unexpected string (was expecting a semicolon)"},
    {"{{", 1, "{", "Unexpected table (was expecting a key or end of table)"},
    {"{a. : 1;}", 1, ". : 1;}", "Unexpected character (was expecting a ':')"},
    {"{a: #;}", 1, "#;}", "Invalid character (was expecting a value)"},
    {"{\n+ a: 1;\n}", 2, "+ a: 1;\n}", "Invalid character (was expecting a key or end of table)"},
    {"{a: 1;\n\xE9: 2;}", 2, "\xE9: 2;}", "Invalid character (was expecting a key or end of table)"},
    // Numbers and strings
    {"{a: 5.5;}", 1, "5.5;}",
     "Expected number with decimal part to have the 'f' prefix to mark it as a float (was expecting a value)"},
    {"{a: -5.;}", 1, "5.;}",
     "Expected number with decimal part to have the 'f' prefix to mark it as a float (was expecting a value)"},
    {"{a: - 1;}", 1, " 1;}", "Expected number after minus sign (was expecting a value)"},
    {"{a: -", 1, "", "Expected number after minus sign (was expecting a value)"},
    {"{a: -x;}", 1, "x;}", "Expected number after minus sign (was expecting a value)"},
    {"{a: 5e+-3;}", 1, "-3;}", "Unexpected number (was expecting a semicolon)"},
    {"{a: 5ff;}", 1, "f;}", "Unexpected key (was expecting a semicolon)"},
    {"{a: 1.2.3f;}", 1, "1.2.3f;}",
     "Expected number with decimal part to have the 'f' prefix to mark it as a float (was expecting a value)"},
    {"{a: \"abc", 1, "abc", "String without closing '\"' (was expecting a value)"},
    {"{a: \"", 1, "", "String without closing '\"' (was expecting a value)"},
    // Line feeds inside a string are not counted; those outside are.
    {"{\na: \"x\ny\nz\";\n\nb c;}", 4, "c;}", "Unexpected key (was expecting a ':')"},
    {"{\r\n-- comment: {\r\n\ta: 1 2;}", 3, "2;}", "Unexpected number (was expecting a semicolon)"},
    // At most 20 bytes are quoted, fewer at a zero byte.
    {"{a: 1 2345678901234567890123;}", 1, "23456789012345678901", "Unexpected number (was expecting a semicolon)"},
    {"{a: #ab\0cd;}"sv, 1, "#ab", "Invalid character (was expecting a value)"},
};

TEST(ReaderErrors, SyntaxErrorsNameTheLineAndTheInput) {
    for (const ErrorCase& c : kSyntaxErrors) {
        SCOPED_TRACE(std::string(c.text));
        Failure f = convertFailure(c.text);
        EXPECT_EQ(f.codeLine, 633u);
        EXPECT_EQ(f.message, at(c.line, c.quoted, c.message));
    }
}

TEST(ReaderErrors, TheQuoteEndsWithTheAvailableInput) {
    // The quote is cut at 20 bytes even when far more input is buffered, and
    // shows exactly what was read when less is.
    std::string text = "{a: 1 " + std::string(5000, '9') + ";}";
    EXPECT_EQ(convertFailure(text).message,
              at(1, std::string(20, '9'), "Unexpected number (was expecting a semicolon)"));
}

TEST(ReaderErrors, UnclosedTableNamesTheInnermostOpenBrace) {
    const struct {
        std::string_view text;
        int line;
    } cases[] = {
        {"{", 1},
        {"{\na: 1;\nb: {\nc: 2;\n", 3},
        {"{\na: {\n b: {};\n c: {\n\n}; -- closed\n", 2},
        {"{\nk: \"multi\nline\";\nm: {", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        Failure f = convertFailure(c.text);
        EXPECT_EQ(f.codeLine, 587u);
        EXPECT_EQ(f.message, "Error while reading text file; on line " + std::to_string(c.line) +
                                 ":\nUnbalanced table ('{' without a matching '}')");
    }
}

// The bytes that no rule accepts; every one of them is refused where a value
// is expected, and every other byte is not refused as invalid.
TEST(ReaderErrors, InvalidCharactersAreExactlyTheUnlistedBytes) {
    auto invalid = [](int b) {
        return b <= 8 || b == 11 || b == 12 || (b >= 14 && b <= 31) || b == 33 || b == 35 || (b >= 37 && b <= 44) ||
               b == 47 || (b >= 60 && b <= 64) || (b >= 91 && b <= 94) || b == 96 || b >= 126;
    };
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        std::string text = "{a: ";
        text += char(b);
        text += "}";
        std::string message = convertFailure(text).message;
        bool refusedAsInvalid = message.find("\nInvalid character (was expecting a value)") != std::string::npos;
        EXPECT_EQ(refusedAsInvalid, invalid(b)) << message;
    }
}

TEST(ReaderErrors, NestingIsBounded) {
    std::string deepest = "{";
    for (uint32_t i = 1; i < kRbfMaxDepth; ++i) deepest += "a:{";
    for (uint32_t i = 1; i < kRbfMaxDepth; ++i) deepest += "};";
    deepest += "}";
    EXPECT_EQ(convertFailure(deepest).codeLine, 0u);

    std::string tooDeep = "{\n";
    for (uint32_t i = 1; i < kRbfMaxDepth; ++i) tooDeep += "a:{";
    tooDeep += "b: {c: 1;};";
    Failure f = convertFailure(tooDeep);
    EXPECT_EQ(f.codeLine, 633u);
    expectErrorAt(f.message, 2, "{c: 1;};", "Tables nested too deeply (was expecting a value)");
}

// An editor's UTF-8 mark at the very start is skipped and counts for no
// line; UTF-16 text is refused as such.
TEST(ReaderErrors, ByteOrderMarks) {
    EXPECT_EQ(convertFailure("\xEF\xBB\xBF{a: 1;};").codeLine, 0u);
    EXPECT_EQ(convertFailure("\xEF\xBB\xBF").codeLine, 0u);
    expectErrorAt(convertFailure("\xEF\xBB\xBF{\na: 1;\nb 2;}").message, 3, "2;}",
                  "Unexpected number (was expecting a ':')");
    // Only at the very start.
    expectErrorAt(convertFailure("{\xEF\xBB\xBF}").message, 1, "\xEF\xBB\xBF}",
                  "Invalid character (was expecting a key or end of table)");
    for (std::string_view text : {"\xFF\xFE{\0}\0"sv, "\xFE\xFF\0{\0}"sv, "\xFF\xFE"sv}) {
        Failure f = convertFailure(text);
        EXPECT_EQ(f.codeLine, 633u);
        EXPECT_EQ(f.message,
                  "Error while reading text file; on line 1:\nThe file is saved as UTF-16 text; save it as "
                  "UTF-8 to convert it");
    }
}

// Control bytes in the quoted input, shown escaped when the tool asks (for a
// terminal).
TEST(ReaderErrors, QuotedControlsEscapedOnRequest) {
    std::string text = "{a: \x1B[2J\x7F\t;}";
    MemoryFile raw(text), escaped(text);
    MemoryFile out;
    auto message = [&](MemoryFile& in, bool escape) {
        try {
            convertTextToRbf(&in, &out, {.escapeQuotedControls = escape});
        } catch (QuorException* e) {
            std::string m = e->message.toUtf8();
            delete e;
            return m;
        }
        return std::string();
    };
    EXPECT_EQ(message(raw, false), at(1, "\x1B[2J\x7F\t;}", "Invalid character (was expecting a value)"));
    EXPECT_EQ(message(escaped, true), at(1, "\\x1B[2J\\x7F\t;}", "Invalid character (was expecting a value)"));
}

TEST(ReaderErrors, ATokenPastTheBufferBoundIsRefused) {
    std::string text = "{a: \"" + std::string(5000, 'x') + "\";}";
    MemoryFile input(text);
    RbfWriter writer;
    writer.initialise();
    TextAttributeReader reader(&input, &writer, {.maxTokenBytes = 4096});
    try {
        reader.parse();
        FAIL() << "accepted";
    } catch (QuorException* e) {
        EXPECT_EQ(e->file, QuorString(u".\\main"));
        EXPECT_EQ(e->line, 633u);
        EXPECT_EQ(e->message.toUtf8(), "Error while reading text file:\nA single token is longer than 4096 bytes");
        delete e;
    }
}

// Reading one byte at a time gives the same error; only the quote may be
// shorter, as it shows no more than has been read.
TEST(ReaderErrors, ErrorsDoNotDependOnHowTheInputArrives) {
    for (const ErrorCase& c : kSyntaxErrors) {
        SCOPED_TRACE(std::string(c.text));
        FakeFile oneByteAtATime{std::string(c.text), {1}};
        expectErrorAt(convertFailure(oneByteAtATime).message, c.line, c.quoted, c.message);
    }
}

}  // namespace
