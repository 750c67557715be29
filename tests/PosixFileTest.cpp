// Files that are no regular files on disk: a device has no size to read in
// advance, and a write error shows at close but never from the destructor.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "halvane/IFile.h"
#include "halvane/QuorException.h"
#include "tests/ThrownMessage.h"

using namespace halvane;

namespace {

namespace fs = std::filesystem;

class PosixFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = fs::temp_directory_path() / ("halvane-file-" + std::to_string(::getpid()));
        std::ofstream(path_, std::ios::binary) << "abcdefg";
    }
    void TearDown() override { fs::remove(path_); }

    QuorString path() const { return QuorString::fromUtf8(path_.string()); }

    fs::path path_;
};

TEST_F(PosixFileTest, SizeOnlyForRegularFiles) {
    std::unique_ptr<IFile> file(QuorOpenFile(path(), eFileOpenRead));
    EXPECT_EQ(file->size(), 7);
    if (!fs::exists("/dev/null")) GTEST_SKIP() << "no /dev/null";
    std::unique_ptr<IFile> device(QuorOpenFile(u"/dev/null", eFileOpenRead));
    EXPECT_EQ(device->size(), -1);
}

TEST_F(PosixFileTest, WriteErrorsShowAtCloseNotFromTheDestructor) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::unique_ptr<IFile> closed(QuorOpenFile(u"/dev/full", eFileOpenWrite));
    closed->write("held in the block", 1, 17);
    EXPECT_EQ(thrownMessage([&] { closed->close(); }).rfind("Cannot write file '/dev/full': ", 0), 0u);

    // The exception path: deleted without close(), the error is dropped.
    IFile* dropped = QuorOpenFile(u"/dev/full", eFileOpenWrite);
    dropped->write("held in the block", 1, 17);
    EXPECT_EQ(thrownMessage([&] { delete dropped; }), "");
}

}  // namespace
