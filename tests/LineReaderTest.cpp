#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "halvane/QuorException.h"
#include "tests/support/FakeFile.h"
#include "tool/LineReader.h"
#include "tool/ListedNames.h"

using namespace halvane;

namespace {

std::string utf8(const QuorString& s) { return s.toUtf8(); }

std::vector<std::string> readAll(LineReader& reader) {
    std::vector<std::string> lines;
    while (!reader.atEnd) lines.push_back(utf8(reader.readLine()));
    return lines;
}

TEST(LineReader, LinesKeepTheirEndsAndTheLastNeedsNone) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\n", {"a\n", ""}},
        {"a\r\nb\n\n  \nc", {"a\r\n", "b\n", "\n", "  \n", "c"}},
        {"\n\n", {"\n", "\n", ""}},
    };
    for (const Case& c : cases) {
        for (size_t chunk : {size_t(1), size_t(3), size_t(1024)}) {
            FakeFile file(c.text, {chunk});
            LineReader reader(&file);
            EXPECT_EQ(readAll(reader), c.lines) << c.text << " chunk " << chunk;
        }
    }
}

TEST(LineReader, ReadsInBlocksOf1024AndAssemblesLongLines) {
    std::string longLine(3000, 'x');
    std::string text = longLine + "\nshort\n" + std::string(1500, 'y');
    FakeFile file(text, {1024});
    LineReader reader(&file);
    EXPECT_EQ(utf8(reader.readLine()), longLine + "\n");
    EXPECT_EQ(utf8(reader.readLine()), "short\n");
    EXPECT_EQ(utf8(reader.readLine()), std::string(1500, 'y'));
    EXPECT_TRUE(reader.atEnd);
    for (const FakeFile::Read& read : file.reads) EXPECT_EQ(read.asked, 1024u);
}

// A line up to the bound is read whole, wherever it ends; one past it is
// refused on its line, ended or not, having read no more than a block past
// the bound.
TEST(LineReader, LinesPastTheBoundAreRefused) {
    const uint32_t most = LineReader::kMaxLine;
    for (std::string end : {"\n", "\r\n", ""}) {
        for (uint32_t length : {most - 1, most, most + 1, most + 1500}) {
            SCOPED_TRACE(testing::Message() << length << " " << end.size());
            std::string text = "first\n" + std::string(length, 'x') + end + "next\n";
            FakeFile file(text, {1024});
            LineReader reader(&file);
            reader.readLine();
            bool tooLong = length + (end == "\r\n") + (end.empty() ? 4 : 0) > most;
            try {
                EXPECT_EQ(reader.readLine().length(), length + end.size() + (end.empty() ? 5 : 0));
                EXPECT_FALSE(tooLong);
            } catch (QuorException* e) {
                EXPECT_TRUE(tooLong);
                EXPECT_EQ(utf8(e->message),
                          "Error while reading the list file; on line 2, column 131073:\nThe line is "
                          "longer than 131072 characters");
                delete e;
            }
            EXPECT_LE(file.reads.size() * 1024, size_t(most) + 4096);
        }
    }
}

TEST(LineReader, DropsHandedOutTextOncePastOneRead) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "name" + std::to_string(i % 10) + "\n";  // 6 bytes a line
    FakeFile file(text, {1024});
    LineReader reader(&file);
    uint32_t handedOut = 0, dropped = 0;
    for (int i = 0; i < 300; ++i) {
        QuorString line = reader.readLine();
        ASSERT_EQ(utf8(line), "name" + std::to_string(i % 10) + "\n");
        handedOut += line.length();
        if (handedOut - dropped > LineReader::kReadSize) {
            EXPECT_EQ(reader.position, 0u) << "line " << i;  // first at line 171: 1026 bytes out
            dropped = handedOut;
        } else {
            EXPECT_EQ(reader.position, handedOut - dropped);
        }
    }
    EXPECT_EQ(dropped, 1026u);
    EXPECT_LT(reader.buffer.length(), 2 * LineReader::kReadSize);
}

TEST(LineReader, EachByteIsOneCharacter) {
    std::string text = "\xC3\xA9\xFF\n";
    FakeFile file(text, {1024});
    LineReader reader(&file);
    QuorString line = reader.readLine();
    ASSERT_EQ(line.length(), 4u);
    EXPECT_EQ(line[0], 0xC3);
    EXPECT_EQ(line[1], 0xA9);
    EXPECT_EQ(line[2], 0xFF);
}

TEST(ListMode, ListedNames) {
    auto bytes = [](const std::string& s) {
        QuorString q;
        for (unsigned char c : s) q.append(char16_t(c));
        return q;
    };
    EXPECT_EQ(utf8(listedName(bytes("units.rbf\r\n"))), "units.rbf");
    EXPECT_EQ(utf8(listedName(bytes("  \t dir/a b.txt \n"))), "dir/a b.txt");
    EXPECT_TRUE(listedName(bytes(" \r\n")).isEmpty());
    // UTF-8 names are decoded as the command line's are.
    EXPECT_EQ(listedName(bytes("caf\xC3\xA9.rbf")), QuorString(u"caf\u00E9.rbf"));
    // Other bytes name the file as the platform does: on POSIX exactly
    // those bytes, on Windows one character each.
    EXPECT_EQ(listedName(bytes("caf\xE9.rbf")), nameOfBytes("caf\xE9.rbf", QuorString(u"caf\u00E9.rbf")));
}

// Quotes come off a name only when they wrap it whole, as Explorer's "Copy as
// path" writes it; a name holding a quote elsewhere is kept as written.
TEST(ListMode, QuotedNames) {
    const struct {
        std::u16string line;
        std::u16string name;
    } cases[] = {
        {u"\"units/rifle.rbf\"\r\n", u"units/rifle.rbf"},
        {u" \"C:\\mods\\a b.rbf\" \n", u"C:\\mods\\a b.rbf"},
        {u"\" padded.rbf \"", u" padded.rbf "},
        {u"\"\"", u""},
        {u"\"", u"\""},
        {u"./\"q.rbf\"", u"./\"q.rbf\""},
        {u"\"a\"b.rbf\"", u"\"a\"b.rbf\""},
        {u"\"open.rbf", u"\"open.rbf"},
        {u"shut.rbf\"", u"shut.rbf\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(listedName(QuorString(c.line)), QuorString(c.name)) << utf8(QuorString(c.line));
        EXPECT_EQ(trimmedName(QuorString(c.line)), QuorString(c.name)) << utf8(QuorString(c.line));
    }
    // The quotes come off before the bytes are decoded.
    EXPECT_EQ(listedName(QuorString(u"\"caf\u00C3\u00A9.rbf\"")), QuorString(u"caf\u00E9.rbf"));
}

// A UTF-8 mark is dropped; a UTF-16LE mark makes the file UTF-16 text.
TEST(LineReader, ByteOrderMarks) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        bool utf16;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "a.txt\nb.rbf",
         {"a.txt\n", "b.rbf"},
         false},
        {"\xEF\xBB", {"\xC3\xAF\xC2\xBB"}, false},  // too short for a mark: two characters
        {std::string("\xFF\xFE"
                     "a\0.\0t\0\n\0\xE9\0\x14\x20\n\0",
                     16),
         {"a.t\n", "\xC3\xA9\xE2\x80\x94\n", ""},
         true},
        {std::string("\xFF\xFE"
                     "z\0\x01",
                     5),
         {"z"},
         true},                                                           // an odd last byte is dropped
        {"a\xEF\xBB\xBF\n", {"a\xC3\xAF\xC2\xBB\xC2\xBF\n", ""}, false},  // only at the start
    };
    for (const Case& c : cases) {
        for (size_t chunk : {size_t(1024), size_t(1)}) {
            if (chunk == 1 && c.text.size() > 2 && (c.text[0] == '\xEF' || c.text[0] == '\xFF')) continue;
            FakeFile file(c.text, {chunk});
            LineReader reader(&file);
            EXPECT_EQ(readAll(reader), c.lines) << c.text;
            EXPECT_EQ(reader.utf16, c.utf16) << c.text;
        }
    }
}

}  // namespace
