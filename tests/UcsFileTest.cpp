/*
 * Writes small UCS files to a temporary directory, loads them with UcsFile and checks the entries
 * found or the exact error text. The tests cover the accepted encodings and line ends, repeated
 * loads into one object, malformed input, and loading from memory instead of a file. A failed load
 * throws a pointer to a QuorException, which the catching code must delete. The helpers write(),
 * loadError() and textOf() turn paths, errors and entries into values that are easy to compare.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "halvane/QuorException.h"
#include "halvane/UcsFile.h"
#include "halvane/Utf.h"

using namespace halvane;

namespace {

namespace fs = std::filesystem;

class UcsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory, which TearDown removes whole.
        dir_ = fs::temp_directory_path() / ("halvane-ucs-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    QuorString write(const std::string& name, const std::string& bytes) {
        fs::path path = dir_ / name;
        // Binary mode keeps the \r and \n bytes as given. The temporary stream closes at the end
        // of this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return QuorString::fromUtf8(path.string());
    }

    // The message of the error that loading `bytes` gives, with the path
    // replaced by FILE, or "" when the load succeeds.
    std::string loadError(const std::string& bytes) {
        QuorString path = write("bad.ucs", bytes);
        UcsFile ucs;
        try {
            ucs.loadFromFile(path);
        } catch (QuorException* e) {
            // Copied first, since the message goes away with the exception.
            std::string text = e->message.toUtf8();
            delete e;
            std::string p = path.toUtf8();
            size_t at = text.find(p);
            // A message that lacks the path comes back unchanged, so it fails the comparison with
            // a text that expects FILE.
            return at == std::string::npos ? text : text.replace(at, p.size(), "FILE");
        }
        return "";
    }

    fs::path dir_;
};

// Starts with the byte order mark and writes the low byte of each unit first: U+1F600 becomes the
// units D83D DE00 and so the bytes 3D D8 00 DE.
std::string utf16le(const std::string& utf8) {
    std::u16string units;
    utf8ToUtf16(utf8, units);
    std::string out = "\xFF\xFE";
    for (char16_t u : units) {
        out.push_back(char(u & 0xFF));
        out.push_back(char(u >> 8));
    }
    return out;
}

// The marker tells a missing entry from one with an empty text, such as number 6 in kSample.
std::u16string textOf(UcsFile& ucs, uint32_t number) {
    QuorString* s = ucs[number];
    return s ? std::u16string(s->view()) : u"<none>";
}

// Ten lines give seven entries: two lines are blank and 100 occurs twice. Only the first tab
// separates, so entry 5 keeps its later tabs, and a \r that no \n follows stays in entry 7.
const std::string kSample =
    "100\tFoo\n"
    "0042\tleading zeros\r\n"
    "4294967295\tlargest\n"
    "\n"
    "\r\n"
    "5\ta\tb\tc\n"
    "6\t\n"
    "7\tlone\rCR\n"
    "8\tcaf\xC3\xA9 \xF0\x9F\x98\x80\n"
    "100\tBar";  // replaces the first entry; no line end

TEST_F(UcsFileTest, ReadsEachEncodingAlike) {
    const std::pair<const char*, std::string> forms[] = {
        {"utf8.ucs", kSample},
        {"bom.ucs", "\xEF\xBB\xBF" + kSample},
        {"utf16.ucs", utf16le(kSample)},
    };
    for (const auto& [name, bytes] : forms) {
        UcsFile ucs;
        ucs.loadFromFile(write(name, bytes));
        EXPECT_EQ(ucs.getEntryCount(), 7u) << name;
        EXPECT_EQ(textOf(ucs, 100), u"Bar") << name;
        EXPECT_EQ(textOf(ucs, 42), u"leading zeros") << name;
        EXPECT_EQ(textOf(ucs, 4294967295u), u"largest") << name;
        EXPECT_EQ(textOf(ucs, 5), u"a\tb\tc") << name;
        EXPECT_EQ(textOf(ucs, 6), u"") << name;
        EXPECT_EQ(textOf(ucs, 7), u"lone\rCR") << name;
        EXPECT_EQ(textOf(ucs, 8), u"caf\u00E9 \U0001F600") << name;
        EXPECT_EQ(ucs[0], nullptr) << name;
        EXPECT_EQ(ucs[101], nullptr) << name;
    }
}

TEST_F(UcsFileTest, FinalCarriageReturnBelongsToTheText) {
    UcsFile ucs;
    // A \r is dropped only as part of \r\n, and here the file ends before any \n.
    ucs.loadFromFile(write("cr.ucs", "1\tend\r"));
    EXPECT_EQ(textOf(ucs, 1), u"end\r");
}

TEST_F(UcsFileTest, LaterLoadAddsAndReplacesInPlace) {
    UcsFile ucs;
    ucs.loadFromFile(write("a.ucs", "1\tone\n2\ttwo\n"));
    QuorString* one = ucs[1];
    ucs.loadFromFile(write("b.ucs", "1\tuno\n3\ttres\n"));
    // The same string object takes the new text, so a pointer obtained before the second load
    // still leads to entry 1.
    EXPECT_EQ(ucs[1], one);
    EXPECT_EQ(textOf(ucs, 1), u"uno");
    EXPECT_EQ(textOf(ucs, 2), u"two");
    EXPECT_EQ(textOf(ucs, 3), u"tres");

    // A bad file changes nothing, not even through the lines before its fault.
    try {
        // The first two lines are well formed and the third is not, so a load that stored entries
        // as it read them would show up in the checks on 1 and 4 below.
        ucs.loadFromFile(write("c.ucs", "1\tone again\n4\tfour\nbad\n"));
        ADD_FAILURE() << "no error";
    } catch (QuorException* e) {
        delete e;
    }
    EXPECT_EQ(textOf(ucs, 1), u"uno");
    EXPECT_EQ(ucs[4], nullptr);
}

TEST_F(UcsFileTest, RefusesMalformedLinesNamingFileAndLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"1\tok\nno tab here\n", "UCS file 'FILE', line 2: expected a number, a tab and a text, but found no tab"},
        {"1\tok\n\n\tno number\n", "UCS file 'FILE', line 3: no number before the tab"},
        {"+5\tx", "UCS file 'FILE', line 1: the number before the tab holds a character other than a digit"},
        {"-5\tx", "UCS file 'FILE', line 1: the number before the tab holds a character other than a digit"},
        {" 5\tx", "UCS file 'FILE', line 1: the number before the tab holds a character other than a digit"},
        {"5 \tx", "UCS file 'FILE', line 1: the number before the tab holds a character other than a digit"},
        {"4294967296\tx", "UCS file 'FILE', line 1: the number is larger than 4294967295"},
        {"1\tok\r\n99999999999999999999999\tx", "UCS file 'FILE', line 2: the number is larger than 4294967295"},
        {"1\tok\n\r", "UCS file 'FILE', line 2: expected a number, a tab and a text, but found no tab"},
        {utf16le("1\tok\r\n\r\nbad\r\n"),
         "UCS file 'FILE', line 3: expected a number, a tab and a text, but found no tab"},
        {"1\tok\n2\tbad \xFF byte\n", "UCS file 'FILE' holds invalid UTF-8 on line 2"},
        {"1\tcut \xC3", "UCS file 'FILE' holds invalid UTF-8 on line 1"},
        {"1\tok\n2\tlong \xE0\x80\xAF slash\n", "UCS file 'FILE' holds invalid UTF-8 on line 2"},
        {"1\tlong \xF0\x82\x82\xAC euro", "UCS file 'FILE' holds invalid UTF-8 on line 1"},
        {"1\thalf \xED\xA0\x80 pair", "UCS file 'FILE' holds invalid UTF-8 on line 1"},
        {"1\tpast \xF4\x90\x80\x80 end", "UCS file 'FILE' holds invalid UTF-8 on line 1"},
        {"\xFF\xFE\x31", "UCS file 'FILE' is UTF-16LE but holds an odd number of bytes (3)"},
    };
    for (const auto& [bytes, message] : cases) EXPECT_EQ(loadError(bytes), message) << bytes;
    // An empty file is no error.
    EXPECT_EQ(loadError(""), "");
}

TEST_F(UcsFileTest, MemoryLoadReadsAndRefusesLikeFileLoad) {
    for (const std::string& bytes : {kSample, utf16le(kSample)}) {
        UcsFile fromFile, fromMemory;
        fromFile.loadFromFile(write("same.ucs", bytes));
        fromMemory.loadFromMemory(bytes.data(), bytes.size(), u"memory");
        EXPECT_EQ(fromMemory.getEntryCount(), fromFile.getEntryCount());
        // Together with the equal counts, these numbers cover the sample except for the empty
        // entry 6.
        for (uint32_t number : {5u, 7u, 8u, 42u, 100u, 4294967295u})
            EXPECT_EQ(textOf(fromMemory, number), textOf(fromFile, number)) << number;
    }

    UcsFile ucs;
    const std::string good = "1\tkept\n", bad = "2\tx\nbad\n";
    ucs.loadFromMemory(good.data(), good.size(), u"first");
    try {
        ucs.loadFromMemory(bad.data(), bad.size(), u"names.ucs");
        ADD_FAILURE() << "no error";
    } catch (QuorException* e) {
        // The name passed to loadFromMemory takes the place of the path in the message.
        EXPECT_EQ(e->message.toUtf8(),
                  "UCS file 'names.ucs', line 2: expected a number, a tab and a text, but found no tab");
        delete e;
    }
    // The failed load leaves the earlier entry alone and drops its own valid first line.
    EXPECT_EQ(textOf(ucs, 1), u"kept");
    EXPECT_EQ(ucs[2], nullptr);
}

TEST_F(UcsFileTest, MissingFileIsNamed) {
    // The directory exists but nothing was written under this name, so opening the file is what
    // fails.
    QuorString path = QuorString::fromUtf8((dir_ / "absent.ucs").string());
    UcsFile ucs;
    try {
        ucs.loadFromFile(path);
        FAIL() << "no error";
    } catch (QuorException* e) {
        EXPECT_NE(e->message.toUtf8().find(path.toUtf8()), std::string::npos) << e->message.toUtf8();
        delete e;
    }
}

}  // namespace
