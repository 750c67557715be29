/*
 * Produces attribute text from a seeded random engine, so the same options give the same text. The
 * root loop adds numbered tables until the length is reached; below it, table and value call each
 * other, and depthLeft counts down to end the recursion. They all append to one string and draw
 * from one engine, so adding, dropping or reordering a draw changes what is generated after it.
 */
#include "tests/support/TextCorpus.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace halvane {

namespace {

const char* const kKeyWords[] = {"name",  "health",   "speed",   "armour",     "cost",           "$ref",
                                 "_id",   "x",        "y",       "z",          "damage",         "range",
                                 "icon",  "ui",       "ability", "upgrade",    "true",           "false",
                                 "Sight", "weapon_0", "slot9",   "parent_pbg", "screen_name_id", "A"};
// Several look like syntax but must read back as plain strings. None may hold a double quote,
// because value() adds the quotes without escaping.
const char* const kStringWords[] = {
    "infantry", "tank", "data/art/icon.tga", "",           "Long name with spaces", "x", "$$$",
    "line1",    "42",   "{not a table}",     "semi;colon", "-- not a comment"};

struct Generator {
    std::mt19937 random;
    std::string out;

    // n must not be 0. A plain remainder gives the same numbers with each standard library, which
    // std::uniform_int_distribution does not promise.
    uint32_t below(uint32_t n) { return uint32_t(random() % n); }

    void guide(int level) {
        for (int i = 0; i < level; ++i) out += "| ";
    }

    std::vector<std::string> keys(size_t count, bool sorted) {
        std::vector<std::string> chosen;
        // Draws again on a duplicate, so it ends only if enough distinct keys exist. Callers ask
        // for at most 10, and the words alone give 24.
        while (chosen.size() < count) {
            std::string key = kKeyWords[below(std::size(kKeyWords))];
            if (below(3) == 0) key += std::to_string(below(40));
            if (std::find(chosen.begin(), chosen.end(), key) == chosen.end()) chosen.push_back(key);
        }
        // Sorting draws nothing, so the random sequence is the same with or without it.
        if (sorted) std::sort(chosen.begin(), chosen.end());
        return chosen;
    }

    void value(int level, int depthLeft, bool sorted) {
        char scratch[32];
        // At depth 0 the table case cannot be drawn, which ends the recursion.
        switch (below(depthLeft > 0 ? 6 : 5)) {
            case 0:
                // The shift spreads the magnitudes and keeps the sign: by 0 the full range
                // remains, by 31 only 0 or -1.
                out += std::to_string(int32_t(random()) >> below(32));
                out += ";\r\n";
                break;
            case 1: {
                // Quarters keep the text exact through %.7g and the scanner.
                float f = float(int32_t(below(8001)) - 4000) / 4.0f;
                std::snprintf(scratch, sizeof scratch, "%.7gf;\r\n", double(f));
                out += scratch;
                break;
            }
            case 2:
                out += '"';
                out += kStringWords[below(std::size(kStringWords))];
                if (below(2)) out += std::to_string(below(1000));
                out += "\";\r\n";
                break;
            case 3: out += below(2) ? "true;\r\n" : "false;\r\n"; break;
            case 4:
                out += std::to_string(below(100));
                out += ";\r\n";
                break;
            // The entry count is 0 to 7, so empty tables occur too.
            default: table(level, depthLeft - 1, sorted, below(8)); break;
        }
    }

    // Writes "{", the entries one level below `level`, and the closing line.
    void table(int level, int depthLeft, bool sorted, size_t entries) {
        out += "{\r\n";
        for (const std::string& key : keys(entries, sorted)) {
            guide(level + 1);
            out += key;
            out += ": ";
            value(level + 1, depthLeft, sorted);
        }
        guide(level);
        out += "};\r\n";
    }
};

}  // namespace

std::string makeTextCorpus(const TextCorpusOptions& options) {
    Generator g{std::mt19937(options.seed), {}};
    g.out.reserve(options.minBytes + 4096);
    g.out += "-- Made by Halvane\r\n{\r\n";
    // The root gets entries with unique keys until the text is long enough.
    for (uint32_t n = 0; g.out.size() < options.minBytes; ++n) {
        char key[16];
        // Zero padding keeps the root keys in byte order as n grows, without a sort.
        std::snprintf(key, sizeof key, "e%08u", n);
        g.guide(1);
        g.out += key;
        g.out += ": ";
        g.table(1, 4, options.sortedKeys, 1 + g.below(10));
    }
    g.out += "};\r\n";
    return g.out;
}

}  // namespace halvane
