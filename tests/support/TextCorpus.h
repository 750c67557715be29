// Generated attribute text for the round-trip tests and the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace halvane {

struct TextCorpusOptions {
    uint32_t seed = 1;
    size_t minBytes = 64 * 1024;  // entries are added to the root until the text is this long
    bool sortedKeys = true;       // keys in byte order, as the text writer puts them
};

// Text exactly as the text writer writes it (header, CR LF, '|' guides) when
// sortedKeys is set. Every value reads back to itself: strings hold no double
// quote, floats are quarters written with at most seven digits, keys follow
// the key rule.
std::string makeTextCorpus(const TextCorpusOptions& options);

}  // namespace halvane
