// RBF to text and to JSON on several threads give the bytes and the errors
// of one thread; the ordered output under them keeps piece order, bounds
// nothing it should not, and stops cleanly on the first error.
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "convert/OrderedOutput.h"
#include "halvane/MemoryFile.h"
#include "halvane/UcsFile.h"
#include "json/ConvertRbfToJson.h"
#include "tests/TextInSupport.h"
#include "tests/ThrownMessage.h"
#include "tests/support/FakeFile.h"
#include "tests/support/RbfBytes.h"
#include "tests/support/TextCorpus.h"
#include "textout/ConvertRbfToText.h"

using namespace halvane;

namespace {

// Piece i's bytes: sizes around the block size and its multiples, some empty.
std::string pieceBytes(size_t i) {
    // Sizes repeat every 7 pieces and letters every 26, so neighbours differ: piece 5 is three
    // blocks and 17 bytes of 'f', piece 7 is empty again. Two non-empty neighbours that change
    // places therefore change the output.
    static const size_t sizes[] = {
        0, 1, kOrderedBlockBytes - 1, kOrderedBlockBytes, kOrderedBlockBytes + 1, 3 * kOrderedBlockBytes + 17, 1000};
    return std::string(sizes[i % std::size(sizes)], char('a' + i % 26));
}

// Writes `bytes` in writes of varied size, as a writer's buffer does.
void writeUneven(IFile& sink, const std::string& bytes) {
    // The first steps are 1, 8, 57, 400, 2801, 4608, 2257. `at` advances by the old step before
    // the new one is computed, the + 1 keeps a step from being 0, and the min cuts the last write
    // to what is left. Empty input makes no write at all.
    for (size_t at = 0, step = 1; at < bytes.size(); at += step, step = step * 7 % 5000 + 1)
        sink.write(bytes.data() + at, 1, std::min(step, bytes.size() - at));
}

TEST(OrderedOutputOnSeveralThreads, PiecesArriveInOrder) {
    for (uint32_t threads : {1u, 2u, 3u, 8u}) {
        // Forty pieces run through the seven sizes more than five times.
        const size_t count = 40;
        std::string expected;
        for (size_t i = 0; i < count; ++i) expected += pieceBytes(i);
        FakeFile out;
        // The callback may run on several threads at once, so it works only from its own
        // arguments.
        writeInOrder(&out, threads, count,
                     [](size_t piece, IFile& sink, uint32_t) { writeUneven(sink, pieceBytes(piece)); });
        // Compared inside EXPECT_TRUE so that a mismatch does not print both strings, which run to
        // many blocks.
        EXPECT_TRUE(out.data == expected) << threads << " threads";
    }
}

// The first piece in order that fails decides: its bytes up to the failure
// are written, nothing after them, and its error passes up.
TEST(OrderedOutputOnSeveralThreads, FirstErrorInOrderWins) {
    for (uint32_t threads : {1u, 2u, 4u}) {
        // The first, a middle and the last of the 30 pieces.
        for (size_t failing : {0u, 5u, 29u}) {
            std::string expected;
            for (size_t i = 0; i < failing; ++i) expected += pieceBytes(i);
            expected += "half";
            FakeFile out;
            std::string message;
            try {
                writeInOrder(&out, threads, 30, [&](size_t piece, IFile& sink, uint32_t) {
                    // Every second piece from `failing` on throws: for 5 these are 5, 7, 9 up to
                    // 29, while 6 and 8 succeed. A later piece may fail earlier in time, and its
                    // error must still lose to that of piece 5.
                    if (piece >= failing && piece % 2 == failing % 2) {
                        // These bytes come before the throw, so they belong in the output, as
                        // `expected` has them.
                        sink.write("half", 1, 4);
                        throw new QuorException(nullptr, u"piece %lu", uint32_t(piece));
                    }
                    writeUneven(sink, pieceBytes(piece));
                });
            } catch (QuorException* e) {
                message = e->message.toUtf8();
                // The exception is thrown as a pointer from new, so whoever catches it must delete
                // it.
                delete e;
            }
            EXPECT_EQ(message, "piece " + std::to_string(failing));
            EXPECT_TRUE(out.data == expected) << threads << " threads, piece " << failing;
        }
    }
}

TEST(OrderedOutputOnSeveralThreads, OtherExceptionsAndWriteErrorsPassUp) {
    FakeFile out;
    EXPECT_THROW(writeInOrder(&out, 3, 50,
                              [](size_t piece, IFile& sink, uint32_t) {
                                  writeUneven(sink, pieceBytes(piece));
                                  // Piece 7 has size 0, so it fails without having written a byte.
                                  // The exception must come out with its own type, not turned into
                                  // a QuorException.
                                  if (piece == 7) throw std::bad_alloc();
                              }),
                 std::bad_alloc);

    FakeFile failing;
    // Counted from 0: two writes succeed and the third throws. The 200 pieces of 100000 bytes make
    // 20 MB, to keep output coming well past that point.
    failing.failWriteAt = 2;
    bool thrown = false;
    try {
        writeInOrder(&failing, 2, 200,
                     [](size_t, IFile& sink, uint32_t) { writeUneven(sink, std::string(100000, 'x')); });
    } catch (QuorException* e) {
        thrown = true;
        delete e;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(failing.calls.size(), 2u);  // none after the failed one
}

// Both files are new for each call, so no position or output carries over between the runs being
// compared.
std::string toText(const std::string& rbf, const TextWriterSettings& settings) {
    MemoryFile in(rbf), out;
    convertRbfToText(&in, &out, settings);
    return out.written();
}

std::string toJson(const std::string& rbf, const JsonWriterSettings& settings) {
    MemoryFile in(rbf), out;
    convertRbfToJson(&in, &out, settings);
    return out.written();
}

// The corpus with its root's entries moved one level down into `tables`
// tables, for a root too small to split.
std::string nested(const std::string& corpus, int tables) {
    // The first "{" at a line end opens the root and the last "};" closes it; what lies between
    // are the root's entries. This relies on the corpus having only the header line before the
    // root.
    size_t body = corpus.find("{\r\n") + 3, end = corpus.rfind("};\r\n");
    std::string inner;
    for (size_t at = body; at < end;) {
        // The 2 takes in the CR LF, so each copied line keeps its ending. One more guide goes in
        // front: "| e00000000: {" becomes "| | e00000000: {".
        size_t eol = corpus.find("\r\n", at) + 2;
        inner += "| " + corpus.substr(at, eol - at);
        at = eol;
    }
    std::string text = "-- Made by Halvane\r\n{\r\n";
    // Each table holds the same entries, so only the keys t0, t1, t2 tell the copies apart.
    for (int i = 0; i < tables; ++i) text += "| t" + std::to_string(i) + ": {\r\n" + inner + "| };\r\n";
    return text + "};\r\n";
}

// The name is there for failure messages; the bytes are built once and reused for each setting and
// thread count.
struct TreeCase {
    const char* name;
    std::string rbf;
};

std::vector<TreeCase> trees() {
    std::vector<TreeCase> cases;
    for (uint32_t seed : {1u, 2u}) {
        std::string corpus = makeTextCorpus({.seed = seed, .minBytes = 200 * 1024});
        cases.push_back({"flat", textToRbf(corpus)});
        cases.push_back({"one table", textToRbf(nested(corpus, 1))});
        cases.push_back({"three tables", textToRbf(nested(corpus, 3))});
    }
    // The edge cases: a root with no entries, then a root whose entries have none themselves.
    cases.push_back({"empty", textToRbf("{\r\n};\r\n")});
    cases.push_back({"empty tables", textToRbf("{\r\na: {\r\n};\r\nb: {\r\n};\r\n};\r\n")});
    return cases;
}

TEST(WriteOnSeveralThreads, TextIsWhatOneThreadWrites) {
    UcsFile ucs;
    std::string names;
    // Names exist for multiples of 3 only, so integers from the corpus both find a name and miss
    // one: of 0 to 99, 34 have one.
    for (int i = 0; i < 3000; i += 3) names += std::to_string(i) + "\tname " + std::to_string(i) + "\n";
    ucs.loadFromMemory(names.data(), names.size(), u"names");
    const TextWriterSettings options[] = {
        {},
        {.sortValues = false},
        {.separator = '#', .exactFloats = true},
        {.ucsFile = &ucs, .ucsThreshold = 0},
    };
    for (const TreeCase& tree : trees()) {
        for (const TextWriterSettings& one : options) {
            // The reference is made anew for each setting, with the thread count left at its
            // default.
            std::string expected = toText(tree.rbf, one);
            for (uint32_t threads : {2u, 3u, 7u}) {
                TextWriterSettings many = one;
                many.threads = threads;
                // Zero is meant to keep the item count from being a reason to leave a small tree
                // on one thread.
                many.splitMinItems = 0;
                EXPECT_TRUE(toText(tree.rbf, many) == expected) << tree.name << ", " << threads << " threads";
            }
        }
    }
}

TEST(WriteOnSeveralThreads, JsonIsWhatOneThreadWrites) {
    for (const TreeCase& tree : trees()) {
        for (bool sort : {true, false}) {
            std::string expected = toJson(tree.rbf, {.sortValues = sort});
            for (uint32_t threads : {2u, 3u, 7u}) {
                // Only the thread count and the split minimum differ from the reference; the sort
                // setting must match, or the bytes would differ for that reason alone.
                std::string many = toJson(tree.rbf, {.sortValues = sort, .threads = threads, .splitMinItems = 0});
                EXPECT_TRUE(many == expected) << tree.name << ", " << threads << " threads";
            }
        }
    }
}

// An entry JSON cannot hold, in a late piece and again in a later one: the
// same message as one thread, and the same bytes before it.
TEST(WriteOnSeveralThreads, JsonRefusalIsWhatOneThreadGives) {
    auto tree = [](bool nestedRoot) {
        RbfBytes b;
        uint32_t n = b.addKey("n"), s = b.addKey("s");
        std::vector<uint32_t> entries;
        for (uint32_t i = 0; i < 300; ++i) {
            // The string is i characters long, from none in k000 to 299 in k299, so entries grow
            // in size through the table.
            std::vector<uint32_t> inner = {b.addItem(n, eAttributeInteger, i),
                                           b.addItem(s, eAttributeString, b.addString(std::string(i, 'x')))};
            // k170 holds the refusal that must be reported. The one in k250 has another key and
            // type code, so reporting it by mistake would show in the message.
            if (i == 170) inner.push_back(b.addItem(b.addKey("odd"), 9, 0));
            if (i == 250) inner.push_back(b.addItem(b.addKey("odder"), 12, 0));
            char key[8];
            // Three digits keep byte order and number order the same, and with the letter and the
            // final zero take 5 of the 8 bytes.
            std::snprintf(key, sizeof key, "k%03u", i);
            entries.push_back(b.addItem(b.addKey(key), eAttributeTable, b.addTable(inner)));
        }
        b.root = b.addTable(entries);
        // Both "a" and "b" point at the one table built above, so each refusal is met twice, by
        // two paths. The one under "a" comes first and must win.
        if (nestedRoot) {
            uint32_t table = b.root;
            b.root = b.addTable(
                {b.addItem(b.addKey("a"), eAttributeTable, table), b.addItem(b.addKey("b"), eAttributeTable, table)});
        }
        return b.bytes();
    };
    for (bool nestedRoot : {false, true}) {
        std::string rbf = tree(nestedRoot);
        // Returns what was written even when the conversion throws: `out` lives outside the call
        // that catches the error, and the message goes out through the reference.
        auto attempt = [&](uint32_t threads, std::string& message) {
            MemoryFile in(rbf);
            FakeFile out;
            message = thrownMessage([&] { convertRbfToJson(&in, &out, {.threads = threads, .splitMinItems = 0}); });
            return out.data;
        };
        std::string expectedMessage, message;
        std::string expected = attempt(1, expectedMessage);
        // Shows that the entry just before the refused one was written, so the comparisons below
        // are not between empty strings.
        EXPECT_NE(expected.find("k169"), std::string::npos);
        EXPECT_EQ(expectedMessage,
                  nestedRoot ? "Cannot write JSON: the entry at /a/k170/odd has type code 9, which JSON cannot hold"
                             : "Cannot write JSON: the entry at /k170/odd has type code 9, which JSON cannot hold");
        for (uint32_t threads : {2u, 3u, 7u}) {
            // This call also sets `message`, so it must come before the check of the message.
            EXPECT_TRUE(attempt(threads, message) == expected) << threads << " threads";
            EXPECT_EQ(message, expectedMessage);
        }
    }
}

}  // namespace
