// The file layer's contract beyond the converter's own use of it: whole
// items, closing twice, use after closing, a bad mode, size only for regular
// files, and write errors that show at close but never from the destructor.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "attrlib/IFile.h"
#include "attrlib/QuorException.h"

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

// The message of the QuorException* that `action` throws, or "" if none.
std::string thrown(const std::function<void()>& action) {
    try {
        action();
    } catch (QuorException* e) {
        std::string text = e->message.toUtf8();
        delete e;
        return text;
    }
    return "";
}

TEST_F(PosixFileTest, ReadsWholeItemsOnly) {
    std::unique_ptr<IFile> file(QuorOpenFile(path(), eFileOpenRead));
    char buffer[16] = {};
    EXPECT_EQ(file->read(buffer, 3, 5), 2u);  // as with fread, a partial item is not counted
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
    EXPECT_EQ(file->read(buffer, 0, 5), 0u);
}

TEST_F(PosixFileTest, ClosingTwiceAndUseAfterClosing) {
    std::unique_ptr<IFile> reading(QuorOpenFile(path(), eFileOpenRead));
    reading->close();
    reading->close();
    char byte;
    EXPECT_EQ(thrown([&] { reading->read(&byte, 1, 1); }).rfind("Read from closed file '", 0), 0u);
    EXPECT_EQ(reading->size(), -1);

    std::unique_ptr<IFile> writing(QuorOpenFile(path(), eFileOpenWrite));
    writing->write("xyz", 1, 3);
    writing->close();
    writing->close();
    EXPECT_EQ(thrown([&] { writing->write("w", 1, 1); }).rfind("Write to closed file '", 0), 0u);
    std::ifstream in(path_, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "xyz");
}

TEST_F(PosixFileTest, BadModeOpensNothing) {
    EXPECT_EQ(QuorOpenFileNoThrow(path(), 7), nullptr);
    EXPECT_NE(thrown([&] { delete QuorOpenFile(path(), 7); }).find(path_.string()), std::string::npos);
}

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
    EXPECT_EQ(thrown([&] { closed->close(); }).rfind("Cannot write file '/dev/full': ", 0), 0u);

    // The exception path: deleted without close(), the error is dropped.
    IFile* dropped = QuorOpenFile(u"/dev/full", eFileOpenWrite);
    dropped->write("held in the block", 1, 17);
    EXPECT_EQ(thrown([&] { delete dropped; }), "");
}

}  // namespace
