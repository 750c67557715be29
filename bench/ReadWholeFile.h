// Reads a whole file into memory for the peer programs of bench/run, so every
// row of the comparison pays for its input the same way: one allocation of
// the file's size and one read.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace halvane {

// The bytes of the file at `path` followed by one zero byte, which parsers
// that expect a terminated string rely on. Exits on any error.
inline std::vector<char> readWholeFile(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    long size = -1;
    if (f && std::fseek(f, 0, SEEK_END) == 0) {
        size = std::ftell(f);
        std::rewind(f);
    }
    if (size < 0) {
        std::perror(path);
        std::exit(1);
    }
    std::vector<char> bytes(static_cast<size_t>(size) + 1);
    size_t got = std::fread(bytes.data(), 1, static_cast<size_t>(size), f);
    std::fclose(f);
    if (got != static_cast<size_t>(size)) {
        std::fprintf(stderr, "%s: short read\n", path);
        std::exit(1);
    }
    bytes.back() = '\0';
    return bytes;
}

}  // namespace halvane
