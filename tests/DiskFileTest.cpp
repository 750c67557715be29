// Files on disk as QuorOpenFile hands them out: the 64 KB blocks beneath
// small and large calls, closing, open failures, and names the system must
// get exactly; and whole files read into memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "halvane/IFile.h"
#include "halvane/MemoryFile.h"
#include "halvane/QuorException.h"
#include "halvane/WholeFile.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/support/FakeFile.h"

using namespace halvane;

namespace {

namespace fs = std::filesystem;

std::string pattern(size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return bytes;
}

class DiskFile : public testing::Test {
protected:
    void SetUp() override { dir = makeTempDir("halvane-file-"); }
    void TearDown() override { fs::remove_all(dir); }

    // UTF-8 name inside the folder, as the library takes it.
    QuorString path(const std::string& name) {
        std::u8string text = (dir / fs::path(std::u8string(name.begin(), name.end()))).u8string();
        return QuorString::fromUtf8(std::string(text.begin(), text.end()));
    }
    fs::path at(const std::string& name) { return dir / fs::path(std::u8string(name.begin(), name.end())); }

    fs::path dir;
};

TEST_F(DiskFile, BytesSurviveEveryMixOfCallSizes) {
    struct Case {
        size_t total;
        std::vector<size_t> writeChunks;  // taken in turn, again from the first after the last
        size_t readChunk;
    } cases[] = {
        {0, {1}, 1},
        {1, {1}, 1},
        {65535, {1000}, 4096},
        {65536, {1}, 65536},
        {65537, {65537}, 1},
        {200000, {70000}, 3},
        {200000, {3}, 70000},
        {131072, {65536}, 65536},
        {300001, {7}, 131072},
        // Block-sized and larger writes with nothing held, after a few bytes,
        // and after a write that filled the block exactly.
        {458755, {1, 65535, 65536, 3, 65536, 65537, 65533, 2, 131072}, 4096},
    };
    for (const Case& c : cases) {
        std::string bytes = pattern(c.total);
        QuorString name = path("data.bin");
        std::unique_ptr<IFile> out(QuorOpenFile(name, eFileOpenWrite));
        size_t turn = 0;
        for (size_t at = 0, n; at < bytes.size(); at += n) {
            n = std::min(c.writeChunks[turn++ % c.writeChunks.size()], bytes.size() - at);
            out->write(bytes.data() + at, 1, n);
        }
        out->close();
        out.reset();

        std::unique_ptr<IFile> in(QuorOpenFile(name, eFileOpenRead));
        EXPECT_EQ(in->size(), static_cast<int64_t>(c.total));
        std::string back;
        std::string chunk(c.readChunk, '\0');
        while (size_t n = in->read(chunk.data(), 1, chunk.size())) back.append(chunk, 0, n);
        EXPECT_EQ(in->read(chunk.data(), 1, chunk.size()), 0u);  // the end stays the end
        EXPECT_TRUE(back == bytes) << c.total << " bytes, written by " << c.writeChunks.front() << "..., read by "
                                   << c.readChunk;
    }
}

TEST_F(DiskFile, ItemsLargerThanAByteCountWholeItemsOnly) {
    std::string bytes = pattern(10);
    std::unique_ptr<IFile>(QuorOpenFile(path("items.bin"), eFileOpenWrite))->write(bytes.data(), 1, bytes.size());
    std::unique_ptr<IFile> in(QuorOpenFile(path("items.bin"), eFileOpenRead));
    char four[12];
    EXPECT_EQ(in->read(four, 4, 3), 2u);
    EXPECT_EQ(std::string(four, 8), bytes.substr(0, 8));
}

TEST_F(DiskFile, DeletingWithoutCloseStillWritesWhatIsHeld) {
    {
        std::unique_ptr<IFile> out(QuorOpenFile(path("held.txt"), eFileOpenWrite));
        out->write("held", 1, 4);
    }
    EXPECT_EQ(slurp(at("held.txt")), "held");
}

TEST_F(DiskFile, AClosedFileRefusesWork) {
    std::unique_ptr<IFile> out(QuorOpenFile(path("closed.txt"), eFileOpenWrite));
    out->write("x", 1, 1);
    out->close();
    out->close();  // a second close does nothing
    EXPECT_EQ(slurp(at("closed.txt")), "x");
    try {
        out->write("y", 1, 1);
        ADD_FAILURE() << "write after close";
    } catch (QuorException* e) {
        EXPECT_NE(e->message.toUtf8().find("Write to closed file"), std::string::npos);
        delete e;
    }
    std::unique_ptr<IFile> in(QuorOpenFile(path("closed.txt"), eFileOpenRead));
    in->close();
    char c;
    try {
        in->read(&c, 1, 1);
        ADD_FAILURE() << "read after close";
    } catch (QuorException* e) {
        EXPECT_NE(e->message.toUtf8().find("Read from closed file"), std::string::npos);
        delete e;
    }
}

TEST_F(DiskFile, WhatCannotOpen) {
    fs::create_directory(dir / "folder");
    EXPECT_EQ(QuorOpenFileNoThrow(path("missing.txt"), eFileOpenRead), nullptr);
    EXPECT_EQ(QuorOpenFileNoThrow(path("folder"), eFileOpenRead), nullptr);
    EXPECT_EQ(QuorOpenFileNoThrow(path("folder"), eFileOpenWrite), nullptr);
    EXPECT_EQ(QuorOpenFileNoThrow(path("none/x.txt"), eFileOpenWrite), nullptr);
    EXPECT_EQ(QuorOpenFileNoThrow(path("mode.txt"), 3), nullptr);
    EXPECT_FALSE(fs::exists(dir / "mode.txt"));

    QuorString missing = path("missing.txt");
    try {
        delete QuorOpenFile(missing, eFileOpenRead);
        ADD_FAILURE() << "opened a missing file";
    } catch (QuorException* e) {
        EXPECT_NE(e->message.toUtf8().find(missing.toUtf8()), std::string::npos) << e->message.toUtf8();
        delete e;
    }
}

TEST_F(DiskFile, ANameWithANulIsRefusedNotCut) {
    QuorString name = path("cut.txt");
    name.append(u'\0');
    name.append(QuorString(u"tail"));
    EXPECT_EQ(QuorOpenFileNoThrow(name, eFileOpenWrite), nullptr);
    EXPECT_FALSE(fs::exists(dir / "cut.txt"));
    std::unique_ptr<IFile>(QuorOpenFile(path("cut.txt"), eFileOpenWrite))->write("keep", 1, 4);
    EXPECT_EQ(QuorOpenFileNoThrow(name, eFileOpenRead), nullptr);
    EXPECT_EQ(slurp(at("cut.txt")), "keep");
}

TEST_F(DiskFile, NonAsciiNames) {
    // Latin, Greek, CJK, and a character that UTF-16 holds as a surrogate pair.
    const std::string name = "dätä-Ω-兵-🛡.bin";
    std::unique_ptr<IFile> out(QuorOpenFile(path(name), eFileOpenWrite));
    out->write("named", 1, 5);
    out->close();
    EXPECT_EQ(slurp(at(name)), "named");
    std::unique_ptr<IFile> in(QuorOpenFile(path(name), eFileOpenRead));
    char back[5];
    EXPECT_EQ(in->read(back, 1, 5), 5u);
    EXPECT_EQ(std::string(back, 5), "named");
}

}  // namespace

namespace {

void expectWhole(IFile* file, const std::string& bytes) {
    WholeFile whole(file);
    EXPECT_TRUE(whole.view() == bytes);
    EXPECT_EQ(whole.data()[whole.size()], '\0');
}

}  // namespace

// Every size, whether the file's size is known or not. With a bound, the
// read stops one byte past it; the padding is zero bytes, whatever the
// memory held.
TEST(WholeFile, EverySizeWhetherItsSizeIsKnownOrNot) {
    for (size_t n : {0, 1, 99, 100, 101, 65535, 65536, 65537, 200000}) {
        SCOPED_TRACE(n);
        std::string bytes = pattern(n);
        for (bool bounded : {false, true}) {
            MemoryFile known(bytes);
            FakeFile piecewise(bytes, {4096}), trickle(bytes, {7});
            // Sizes that, taken in advance, are wrong by the time the file is read.
            FakeFile grown(bytes), shrunk(bytes);
            grown.claimedSize = int64_t(n / 2);
            shrunk.claimedSize = int64_t(n + 10);
            for (IFile* file : std::initializer_list<IFile*>{&known, &piecewise, &trickle, &grown, &shrunk}) {
                if (!bounded) {
                    expectWhole(file, bytes);
                    continue;
                }
                WholeFile whole(file, 100, 5);
                EXPECT_EQ(whole.tooLarge(), n > 100);
                EXPECT_TRUE(whole.view() == bytes.substr(0, n > 100 ? 101 : n));
                EXPECT_EQ(std::string(whole.data() + whole.size(), 5), std::string(5, '\0'));
            }
        }
    }
}

TEST_F(DiskFile, AWholeFileFromWhereItStands) {
    std::string bytes = pattern(300000);
    std::ofstream(dir / "whole.bin", std::ios::binary) << bytes;
    std::unique_ptr<IFile> file(QuorOpenFile(path("whole.bin"), eFileOpenRead));
    char first[10];
    ASSERT_EQ(file->read(first, 1, sizeof first), sizeof first);
    expectWhole(file.get(), bytes.substr(sizeof first));
}

// The size taken at opening ends a read early only when the file really
// stopped there; a file that grew since is read to its new end.
TEST_F(DiskFile, AFileThatGrowsAfterOpeningIsReadToItsEnd) {
    for (size_t grown : {size_t(0), size_t(10), size_t(100000)}) {
        SCOPED_TRACE(grown);
        std::string bytes = pattern(5000 + grown);
        std::ofstream(dir / "grows.txt", std::ios::binary) << bytes.substr(0, 5000);
        std::unique_ptr<IFile> file(QuorOpenFile(path("grows.txt"), eFileOpenRead));
        std::ofstream(dir / "grows.txt", std::ios::binary | std::ios::app) << bytes.substr(5000);
        std::string read;
        char piece[3000];
        while (size_t n = file->read(piece, 1, sizeof piece)) read.append(piece, n);
        EXPECT_TRUE(read == bytes);
        EXPECT_EQ(file->read(piece, 1, sizeof piece), 0u);
    }
}
