// A new, empty folder under the system's temporary folder.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace halvane {

inline std::filesystem::path makeTempDir(const std::string& prefix) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
        // False when the name is taken already; another name is tried.
        if (std::filesystem::create_directory(dir)) return dir;
    }
}

}  // namespace halvane
