// textin_corpus FILE MEGABYTES [SEED]: writes generated attribute text.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/TextCorpus.h"

using namespace halvane;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: textin_corpus FILE MEGABYTES [SEED]\n");
        return 2;
    }
    TextCorpusOptions options;
    // The shift turns megabytes into bytes: 64 becomes 67108864. Text that is not a number parses
    // as 0.
    options.minBytes = size_t(std::strtoul(argv[2], nullptr, 10)) << 20;
    if (argc > 3) options.seed = uint32_t(std::strtoul(argv[3], nullptr, 10));
    std::string text = makeTextCorpus(options);
    std::FILE* f = std::fopen(argv[1], "wb");
    // fclose is checked too, because buffered bytes may only reach the disk, and fail, there.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
