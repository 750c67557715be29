/*
 * Reads a whole file as unconverted bytes; one that cannot be opened gives an empty string.
 */
#include "tests/RunTool.h"

#include <fstream>
#include <sstream>

namespace halvane {

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace halvane
