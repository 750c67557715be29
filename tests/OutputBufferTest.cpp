#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "convert/OutputBuffer.h"
#include "tests/ThrownMessage.h"
#include "tests/support/FakeFile.h"

using namespace halvane;

namespace {

// Whether `p` points into `bytes`: a write from there went straight from the
// caller, any other came from the buffer.
bool within(const void* p, const std::string& bytes) {
    auto at = reinterpret_cast<uintptr_t>(p), begin = reinterpret_cast<uintptr_t>(bytes.data());
    return at >= begin && at < begin + bytes.size();
}

std::string pattern(size_t n, size_t seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
    return s;
}

struct WriteCase {
    std::vector<uint32_t> runs;      // sizes passed to write(), in order
    std::vector<size_t> fileWrites;  // sizes the file receives before any flush
    uint32_t heldAfter;              // what the flush then writes
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    for (uint32_t run : c.runs) *os << run << ' ';
}

class OutputBufferWrites : public testing::TestWithParam<WriteCase> {};

TEST_P(OutputBufferWrites, GathersWholeBuffersAndBypassesLargeRuns) {
    const WriteCase& c = GetParam();
    FakeFile file;
    std::vector<std::string> runs;
    runs.reserve(c.runs.size());  // each run stays where the buffer saw it
    std::string expected;
    {
        OutputBuffer out(&file);
        for (size_t r = 0; r < c.runs.size(); ++r) {
            runs.push_back(pattern(c.runs[r], r));
            out.write(runs.back().data(), c.runs[r]);
            expected += runs.back();
        }
        EXPECT_EQ(file.sizes(), c.fileWrites);
        for (const FakeFile::Call& call : file.calls) {
            // Straight from the caller only in whole multiples of the buffer.
            for (const std::string& run : runs) {
                if (within(call.from, run)) {
                    EXPECT_EQ(call.count % OutputBuffer::kSize, 0u);
                }
            }
        }
    }
    // Destruction flushed the rest, in one write.
    std::vector<size_t> withFlush = c.fileWrites;
    if (c.heldAfter) withFlush.push_back(c.heldAfter);
    EXPECT_EQ(file.sizes(), withFlush);
    EXPECT_EQ(file.data, expected);
}

INSTANTIATE_TEST_SUITE_P(Edges, OutputBufferWrites,
                         testing::Values(WriteCase{{0}, {}, 0}, WriteCase{{1023}, {}, 1023},
                                         WriteCase{{1024}, {1024}, 0}, WriteCase{{1023, 1}, {1024}, 0},
                                         WriteCase{{1023, 2}, {1024}, 1}, WriteCase{{1014, 9}, {}, 1023},
                                         WriteCase{{1014, 10}, {1024}, 0}, WriteCase{{1014, 11}, {1024}, 1},
                                         WriteCase{{1, 1, 1, 1021}, {1024}, 0}, WriteCase{{1, 2046}, {1024}, 1023},
                                         WriteCase{{1, 2047}, {1024, 1024}, 0}, WriteCase{{0, 5000}, {1024, 3072}, 904},
                                         WriteCase{{10, 1014 + 4096 + 5}, {1024, 4096}, 5},
                                         WriteCase{{3072}, {1024, 2048}, 0}, WriteCase{{500, 500, 500}, {1024}, 476}),
                         [](const testing::TestParamInfo<WriteCase>& info) {
                             std::string name = "runs";
                             for (uint32_t run : info.param.runs) name += "_" + std::to_string(run);
                             return name;
                         });

TEST(OutputBuffer, BypassWritesStraightFromTheSource) {
    FakeFile file;
    std::string run = pattern(10 + 1014 + 2048 + 3, 1);
    OutputBuffer out(&file);
    out.write(run.data(), 10);
    out.write(run.data() + 10, static_cast<uint32_t>(run.size() - 10));
    ASSERT_EQ(file.calls.size(), 2u);
    EXPECT_FALSE(within(file.calls[0].from, run));
    EXPECT_EQ(file.calls[1].from, static_cast<const void*>(run.data() + 10 + 1014));
    EXPECT_EQ(file.calls[1].count, 2048u);
    out.flush();
    EXPECT_EQ(file.sizes(), (std::vector<size_t>{1024, 2048, 3}));
    EXPECT_EQ(file.calls[2].from, file.calls[0].from);
    EXPECT_EQ(file.data, run);
}

// Room is offered only while the bytes asked for fit with one to spare, so
// that the buffer never stands full between calls; what is put there joins
// the written bytes in order.
TEST(OutputBuffer, RoomInPlaceKeepsTheOrder) {
    FakeFile file;
    {
        OutputBuffer out(&file);
        std::string head(1000, 'h');
        out.write(head.data(), 1000);
        EXPECT_EQ(out.room(24), nullptr);
        uint8_t* to = out.room(23);
        ASSERT_NE(to, nullptr);
        to = OutputBuffer::put(to, "abc", 3);
        out.advance(OutputBuffer::put(to, "01234567890123456789", 20));
        EXPECT_TRUE(file.calls.empty());
        out.write("xy", 2);
        EXPECT_EQ(file.sizes(), (std::vector<size_t>{1024}));
        EXPECT_EQ(file.data, head + "abc01234567890123456789x");
    }
    EXPECT_EQ(file.sizes(), (std::vector<size_t>{1024, 1}));
    EXPECT_EQ(file.data.substr(1024), "y");
}

TEST(OutputBuffer, WideTextIsNarrowedUnitByUnit) {
    FakeFile file;
    const char16_t units[] = {u'A', 0x00E9, 0x0100, 0xD83D, 0xDE00, u'\r', u'\n', 0, 0x7F, u'\t', 0x00FF};
    {
        OutputBuffer out(&file);
        out.writeWide(units, 11);
    }
    EXPECT_EQ(file.data, std::string("A\xE9???  \0\x7F\t\xFF", 11));
}

TEST(OutputBuffer, WideTextNeverBypassesTheBuffer) {
    FakeFile file;
    std::u16string wide(3000, u'w');
    OutputBuffer out(&file);
    std::string head(1000, 'h');
    out.write(head.data(), 1000);
    out.writeWide(wide.data(), 3000);
    EXPECT_EQ(file.sizes(), (std::vector<size_t>{1024, 1024, 1024}));
    out.flush();
    EXPECT_EQ(file.sizes(), (std::vector<size_t>{1024, 1024, 1024, 928}));
    for (const FakeFile::Call& call : file.calls) EXPECT_EQ(call.from, file.calls[0].from);  // the buffer
    EXPECT_FALSE(within(file.calls[0].from, head));
    EXPECT_EQ(file.data, head + std::string(3000, 'w'));
}

TEST(OutputBuffer, WideTextFillingTheBufferExactly) {
    FakeFile file;
    std::u16string wide(24, u'x');
    OutputBuffer out(&file);
    std::string head(1000, 'h');
    out.write(head.data(), 1000);
    out.writeWide(wide.data(), 24);
    EXPECT_EQ(file.sizes(), (std::vector<size_t>{1024}));
    out.flush();  // nothing held
    out.writeWide(wide.data(), 0);
    out.flush();
    EXPECT_EQ(file.sizes(), (std::vector<size_t>{1024}));
}

TEST(OutputBuffer, FlushWritesWhatIsHeldOnce) {
    FakeFile file;
    OutputBuffer out(&file);
    out.flush();
    EXPECT_TRUE(file.calls.empty());
    out.write("abc", 3);
    out.flush();
    out.flush();
    EXPECT_EQ(file.sizes(), (std::vector<size_t>{3}));
    EXPECT_EQ(file.data, "abc");
}

TEST(OutputBuffer, FlushReportsAFailedWrite) {
    FakeFile file;
    file.failWriteAt = 0;
    OutputBuffer out(&file);
    out.write("abc", 3);
    EXPECT_EQ(thrownMessage([&] { out.flush(); }), "write failed");
    // Not offered again: the file would refuse the first write again.
    EXPECT_EQ(thrownMessage([&] { out.flush(); }), "");
    EXPECT_TRUE(file.calls.empty());
}

TEST(OutputBuffer, DestructionDiscardsAFlushError) {
    FakeFile file;
    file.failWriteAt = 0;
    {
        OutputBuffer out(&file);
        out.write("abc", 3);
    }
    EXPECT_TRUE(file.data.empty());  // and nothing escaped or leaked
}

TEST(OutputBuffer, WriteErrorsPassUp) {
    FakeFile file;
    file.failWriteAt = 1;
    OutputBuffer out(&file);
    std::string run = pattern(5000, 2);
    EXPECT_EQ(thrownMessage([&] { out.write(run.data(), 5000); }), "write failed");
    EXPECT_EQ(file.data, run.substr(0, 1024));
}

}  // namespace

// Random runs of every kind of write, with a copy started and ended between
// two of them: the copy holds exactly the bytes written in between, however
// they reached the file, and after what the copy already held; the file
// gets every byte as without a copy. Past its limit a copy is lost instead.
TEST(OutputBufferCopy, HoldsWhatIsWrittenWhileCopying) {
    std::mt19937 random(7);
    auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    for (int round = 0; round < 2000; ++round) {
        FakeFile file;
        // Room for every write a round makes (at most 12 of 5,000 bytes).
        std::vector<uint8_t> texts(70000, 'p');
        size_t before = below(3);
        uint32_t ops = 1 + below(12), start = below(ops), end = start + below(ops - start + 1);
        size_t limit = below(4) == 0 ? before + below(3000) : texts.size();
        OutputCopy copy{texts.data(), before, limit, false};
        std::string all, copied;
        {
            OutputBuffer out(&file);
            for (uint32_t op = 0; op <= ops; ++op) {
                if (op == start) out.startCopy(copy);
                if (op == end) out.endCopy();
                if (op == ops) break;
                std::string run = pattern(below(4) == 0 ? below(5000) : below(40), op);
                switch (below(4)) {
                    case 0: {
                        std::u16string wide(run.begin(), run.end());
                        out.writeWide(wide.data(), static_cast<uint32_t>(wide.size()));
                        break;
                    }
                    case 1:
                        if (uint8_t* to = out.room(static_cast<uint32_t>(run.size()))) {
                            out.advance(OutputBuffer::put(to, run.data(), static_cast<uint32_t>(run.size())));
                            break;
                        }
                        [[fallthrough]];
                    case 2: out.write(run.data(), static_cast<uint32_t>(run.size())); break;
                    default:
                        out.write(run.data(), static_cast<uint32_t>(run.size()));
                        out.flush();
                        break;
                }
                all += run;
                if (op >= start && op < end) copied += run;
            }
        }
        ASSERT_EQ(file.data, all) << "round " << round;
        if (before + copied.size() > limit) {
            EXPECT_TRUE(copy.lost) << "round " << round;
            EXPECT_LE(copy.size, limit);
        } else {
            ASSERT_FALSE(copy.lost) << "round " << round;
            EXPECT_EQ(std::string(texts.begin() + before, texts.begin() + copy.size), copied) << "round " << round;
        }
    }
}
