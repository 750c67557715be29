// Helpers for the JSON converters' tests: conversions in memory and a
// random tree maker.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "halvane/MemoryFile.h"
#include "halvane/QuorException.h"
#include "halvane/RbfWriter.h"
#include "json/ConvertJsonToRbf.h"
#include "json/ConvertRbfToJson.h"

namespace halvane {

inline std::string rbfToJson(const std::string& rbf, const JsonWriterSettings& settings = {}) {
    MemoryFile input(rbf), output;
    convertRbfToJson(&input, &output, settings);
    return output.written();
}

inline std::string jsonToRbf(std::string_view json, const ToRbfSettings& settings = {}) {
    MemoryFile input(json), output;
    convertJsonToRbf(&input, &output, settings);
    return output.written();
}

// The message of the QuorException* that reading `json` throws, or "".
inline std::string jsonRefusal(std::string_view json) {
    try {
        jsonToRbf(json);
    } catch (QuorException* e) {
        std::string text = e->message.toUtf8();
        delete e;
        return text;
    }
    return "";
}

// A table that `fill` fills, nested as the pending value of `w`.
inline void nestTable(RbfWriter& w, const std::function<void()>& fill) {
    w.pushTable();
    fill();
    w.setValueTable(w.popTable());
}

// The RBF bytes, in file order, of a root table that `fill` fills through
// `w` (initialised).
inline std::string rbfOfRoot(RbfWriter& w, const std::function<void()>& fill) {
    nestTable(w, fill);
    MemoryFile out;
    w.write(out);
    return out.written();
}

// A random tree written to RBF in file order: keys follow the key rule,
// strings are any bytes, floats any bits but the NaNs other than
// 0x7FC00000, which no text form keeps.
struct RandomTree {
    std::mt19937 random;
    RbfWriter writer;

    explicit RandomTree(uint32_t seed) : random(seed) { writer.initialise(); }

    std::string bytes(uint32_t most) {
        std::string out(random() % (most + 1), '\0');
        for (char& c : out) c = char(random() % 4 ? random() % 256 : 0x80 + random() % 64);
        return out;
    }
    std::string key() {
        static constexpr std::string_view kStart = "abcXYZ_$t", kRest = "abz09_$Q";
        std::string out(1, kStart[random() % kStart.size()]);
        for (uint32_t n = random() % 6; n; --n) out += kRest[random() % kRest.size()];
        return out;
    }
    float anyFloat() {
        float x = std::bit_cast<float>(uint32_t(random()));
        return x != x ? std::bit_cast<float>(uint32_t(0x7FC00000)) : x;
    }
    void table(uint32_t depth) {
        for (uint32_t n = random() % 7; n; --n) {
            std::string k = key();
            writer.setKey(k.data(), uint32_t(k.size()));
            switch (random() % (depth < 5 ? 6 : 5)) {
                case 0: writer.setValueInteger(int32_t(random())); break;
                case 1: writer.setValueFloat(anyFloat()); break;
                case 2: writer.setValueBoolean(random() % 2); break;
                case 3:
                case 4: {
                    std::string s = bytes(12);
                    writer.setValueString(s.data(), uint32_t(s.size()));
                    break;
                }
                default: nestTable(writer, [&] { table(depth + 1); });
            }
            writer.setTable();
        }
    }
    std::string rbf() {
        return rbfOfRoot(writer, [&] { table(0); });
    }
};

}  // namespace halvane
