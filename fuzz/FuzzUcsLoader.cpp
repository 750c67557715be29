// Fuzz target: any bytes as a UCS file. The table must load exactly the
// entries that an independent reading of the format finds, or refuse the
// bytes for the same reason, naming the file and the line.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "halvane/UcsFile.h"

using namespace halvane;

namespace {

// What the loader must do with the bytes. When ok is false and badLine is 0, the refusal is
// checked for the file name but not for a line.
struct UcsModel {
    bool ok = true;
    uint32_t badLine = 0;  // the line named by a refusal; 0 when none is
    std::map<uint32_t, std::u16string> entries;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
// Returns false at the first ill-formed sequence, leaving `at` on it.
bool decodeUtf8(std::string_view in, size_t& at, std::u16string& out) {
    while (at < in.size()) {
        unsigned char b = static_cast<unsigned char>(in[at]);
        uint32_t c;
        size_t extra;
        unsigned char low = 0x80, high = 0xBF;  // range of the second byte
        if (b < 0x80) {
            c = b, extra = 0;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F, extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F, extra = 2;
            // After E0 a second byte below A0 would be an overlong form; after ED one above 9F
            // would give a surrogate, as ED A0 80 would give U+D800.
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07, extra = 3;
            // After F0 a second byte below 90 would be overlong, and after F4 one above 8F would
            // pass U+10FFFF.
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // The position is below the size here, so the subtraction cannot wrap. A lone C3 at the
        // end leaves 1 byte with extra = 1, and 1 <= 1 refuses it before the loop reads past the
        // end.
        if (in.size() - at <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char t = static_cast<unsigned char>(in[at + k]);
            if (k == 1 ? (t < low || t > high) : (t < 0x80 || t > 0xBF)) return false;
            c = c << 6 | (t & 0x3F);
        }
        if (c >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D
            // give D83D and whose lower ten bits 0x200 give DE00.
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
        at += extra + 1;
    }
    return true;
}

uint32_t lineAt(std::string_view text, size_t at) {
    uint32_t line = 1;
    for (size_t i = 0; i < at; ++i) line += text[i] == '\n';
    return line;
}

UcsModel readUcsModel(std::string_view bytes) {
    UcsModel model;
    std::u16string text;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        // An odd byte count cannot be split into units; no line is named, so badLine stays 0.
        if (bytes.size() % 2) {
            model.ok = false;
            return model;
        }
        for (size_t i = 2; i < bytes.size(); i += 2)
            text.push_back(
                char16_t(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
    } else {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        size_t at = 0;
        if (!decodeUtf8(bytes, at, text)) {
            model.ok = false;
            model.badLine = lineAt(bytes, at);
            return model;
        }
    }
    uint32_t line = 0;
    for (size_t start = 0; start < text.size();) {
        // Counted before empty rows are skipped, so that the number is the line in the file.
        ++line;
        size_t end = text.find(u'\n', start);
        std::u16string_view row(text);
        row = row.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        start = end == std::u16string::npos ? text.size() : end + 1;
        // A carriage return is dropped only together with a line feed; on a last row without one
        // it stays in the row.
        if (end != std::u16string::npos && !row.empty() && row.back() == u'\r') row.remove_suffix(1);
        if (row.empty()) continue;
        size_t tab = row.find(u'\t');
        uint64_t number = 0;
        bool good = tab != std::u16string_view::npos && tab > 0;
        for (size_t i = 0; good && i < tab; ++i) {
            good = row[i] >= u'0' && row[i] <= u'9';
            number = number * 10 + (row[i] - u'0');
            // Tested after each digit, so number stays small enough for 64 bits however long the
            // row: 4294967295 passes, 4294967296 does not.
            good = good && number <= 0xFFFFFFFFu;
        }
        if (!good) {
            model.ok = false;
            model.badLine = line;
            return model;
        }
        // A repeated number replaces the earlier text. Only the first tab separates, so 5, tab, a,
        // tab, b gives the text a, tab, b.
        model.entries[static_cast<uint32_t>(number)] = std::u16string(row.substr(tab + 1));
    }
    return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    UcsModel model = readUcsModel(bytes);
    UcsFile ucs;
    std::optional<QuorString> refusal = quorRefusal([&] { ucs.loadFromMemory(data, size, u"fuzz.ucs"); });
    fuzzCheck(refusal.has_value() != model.ok, model.ok ? "a sound UCS file was refused" : "a bad UCS file was loaded");
    if (refusal) {
        std::string message = refusal->toUtf8();
        fuzzCheck(message.find("'fuzz.ucs'") != std::string::npos, "a refusal that does not name the file");
        if (model.badLine) {
            std::string line = "line " + std::to_string(model.badLine);
            bool named = message.find(line + ":") != std::string::npos ||
                         (message.size() >= line.size() && message.ends_with(line));
            fuzzCheck(named, "a refusal that names the wrong line");
        }
        fuzzCheck(ucs.getEntryCount() == 0, "a refused file left entries behind");
        return 0;
    }
    // With equal counts, finding every model entry below also shows that the table holds no
    // others.
    fuzzCheck(ucs.getEntryCount() == model.entries.size(), "the table holds another number of entries");
    for (const auto& [number, text] : model.entries) {
        QuorString* held = ucs[number];
        fuzzCheck(held != nullptr && held->view() == text, "an entry's text differs");
    }
    return 0;
}
