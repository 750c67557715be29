// The floor for any converter: read the file into memory and look at every
// byte once. Prints the byte sum so the loop cannot be optimised away.
#include "bench/ReadWholeFile.h"

#include <cstdint>
#include <cstdio>

using namespace halvane;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::vector<char> bytes = readWholeFile(argv[1]);
    uint64_t sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) sum += static_cast<unsigned char>(bytes[i]);
    std::printf("%zu bytes, sum %llu\n", bytes.size() - 1, static_cast<unsigned long long>(sum));
    return 0;
}
