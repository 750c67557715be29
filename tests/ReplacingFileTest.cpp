// Outputs opened with eFileOpenReplace: the old file is as it was until
// close() succeeds, no new file is left behind, bytes that do not change are
// not rewritten, and the new file replaces the old one whole.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "halvane/IFile.h"
#include "halvane/QuorException.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"

using namespace halvane;

namespace {

namespace fs = std::filesystem;

std::string pattern(size_t n, char salt = 0) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(((i * 131 + i / 251) & 0xFF) ^ salt);
    return bytes;
}

class ReplacingFile : public testing::Test {
protected:
    void SetUp() override { dir = makeTempDir("halvane-replace-"); }
    void TearDown() override { fs::remove_all(dir); }

    QuorString path(const std::string& name) const { return QuorString::fromUtf8((dir / name).string()); }
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) found.insert(entry.path().filename().string());
        return found;
    }

    // Writes `bytes` in pieces of `piece` (a large piece goes to the system
    // as it is, small ones through the block), then closes or drops the file.
    void write(const std::string& name, const std::string& bytes, size_t piece, bool close) const {
        std::unique_ptr<IFile> out(QuorOpenFile(path(name), eFileOpenReplace));
        for (size_t at = 0; at < bytes.size(); at += piece)
            out->write(bytes.data() + at, 1, std::min(piece, bytes.size() - at));
        if (close) out->close();
    }

    fs::path dir;
};

TEST_F(ReplacingFile, OldBytesStayUntilCloseAndNoNewFileIsLeft) {
    const std::string big = pattern(200000);
    struct Case {
        const char* what;
        std::optional<std::string> old;  // none: no file had the name
        std::string written;
    } cases[] = {
        {"new file", std::nullopt, pattern(100)},
        {"new empty file", std::nullopt, ""},
        {"same bytes", big, big},
        {"same start, longer", pattern(1000), big},
        {"same start, shorter", big, pattern(70000)},
        {"differs past the first block", big, big.substr(0, 150000) + "x" + big.substr(150001)},
        {"differs at once", big, pattern(200000, 1)},
        {"old empty", std::string(), big},
        {"new empty", big, ""},
    };
    for (const Case& c : cases) {
        for (size_t piece : {size_t(1000), size_t(1) << 20}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            fs::remove(dir / "out.bin");
            if (c.old) put("out.bin", *c.old);
            std::set<std::string> before = names();

            write("out.bin", c.written, piece, false);
            EXPECT_EQ(names(), before);
            if (c.old) {
                EXPECT_EQ(slurp(dir / "out.bin"), *c.old);
            }

            write("out.bin", c.written, piece, true);
            EXPECT_EQ(names(), std::set<std::string>{"out.bin"});
            EXPECT_EQ(slurp(dir / "out.bin"), c.written);
        }
    }
}

TEST_F(ReplacingFile, UnchangedBytesKeepTheFileButNotItsTime) {
    const std::string bytes = pattern(5000);
    put("same.bin", bytes);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(dir / "same.bin", old);
    fs::create_hard_link(dir / "same.bin", dir / "link.bin");

    write("same.bin", bytes, 100, true);
    EXPECT_GT(fs::last_write_time(dir / "same.bin"), old + std::chrono::hours(1));
    // The file itself was kept: its other name still shows what it holds.
    std::ofstream(dir / "link.bin", std::ios::binary | std::ios::app) << "!";
    EXPECT_EQ(slurp(dir / "same.bin"), bytes + "!");

    // New bytes go to a new file: the other name keeps the old ones.
    write("same.bin", bytes + "more", 100, true);
    EXPECT_EQ(slurp(dir / "same.bin"), bytes + "more");
    EXPECT_EQ(slurp(dir / "link.bin"), bytes + "!");
}

TEST_F(ReplacingFile, WhatCannotBeReplacedDoesNotOpen) {
    fs::create_directory(dir / "folder");
    put("keep.bin", "keep");
    for (const char* name : {"folder", "none/x.bin"})
        EXPECT_EQ(QuorOpenFileNoThrow(path(name), eFileOpenReplace), nullptr) << name;
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_FALSE(fs::exists(dir / "none"));
    EXPECT_EQ(names(), (std::set<std::string>{"folder", "keep.bin"}));
}

TEST_F(ReplacingFile, WriteAfterCloseThrowsAndLeavesTheOutput) {
    std::unique_ptr<IFile> out(QuorOpenFile(path("out.bin"), eFileOpenReplace));
    out->write("abc", 1, 3);
    out->close();
    try {
        out->write("d", 1, 1);
        ADD_FAILURE() << "wrote to a closed file";
    } catch (QuorException* e) {
        delete e;
    }
    out.reset();
    EXPECT_EQ(slurp(dir / "out.bin"), "abc");
    EXPECT_EQ(names(), std::set<std::string>{"out.bin"});
}

}  // namespace
