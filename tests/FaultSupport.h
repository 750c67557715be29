// What the fault and resource tests share: a fresh folder per test to run
// the real binary in, helpers to put files there and read back what the run
// left, and a small unit file in both forms.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/RbfFixture.h"
#include "tests/RunTool.h"

namespace halvane {

class ToolFolder : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvane-fault-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(dir);
    }

    ToolRun run(const std::vector<std::string>& args) { return runTool(dir, args); }
    void put(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) { return slurp(dir / name); }
    bool has(const std::string& name) { return std::filesystem::exists(std::filesystem::symlink_status(dir / name)); }

    std::filesystem::path dir;
};

inline const std::string kBanner = "** Halvane **\n";
inline const std::string kFatal = "Fatal exception:\n";
inline const std::string kLoadFailed = "Fatal exception:\n.\\main:244 - Cannot load input RBF\n";

// Whether the binary under test carries AddressSanitizer, whose shadow
// memory makes its peak memory meaningless.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

inline std::string unitRbf() {
    return buildRbf(fakeTable("", {fakeString("name", "text"), fakeBool("flag", true),
                                   fakeTable("sub", {fakeInt("x", 5), fakeFloat("y", 1.5f)})}));
}

inline const std::string kUnitText =
    "-- Made by Halvane\r\n{\r\n| flag: true;\r\n| name: \"text\";\r\n| sub: {\r\n| | x: 5;\r\n| | y: 1.5f;\r\n| "
    "};\r\n};\r\n";

}  // namespace halvane
