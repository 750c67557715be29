// Writes the seed corpora of the fuzz targets into the folder named on the
// command line: RBF files made by the library's writer, text in the form the
// converter writes and reads, and UCS tables in each encoding.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "halvane/MemoryFile.h"
#include "halvane/RbfWriter.h"
#include "tests/support/RbfBytes.h"
#include "tests/support/WriteSteps.h"

using namespace halvane;

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line feeds as written, which the seeds with exact line ends and the RBF files
// depend on. A file already there under the same name is replaced.
void save(const fs::path& folder, const std::string& name, const std::string& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

void entry(RbfWriter& w, const std::string& key) { w.setKey(key.data(), uint32_t(key.size())); }

// Like the helpers after it, makes the writer's three steps for one entry: the key, the value, and
// setTable, which stores the pair in the table now open.
void put(RbfWriter& w, const std::string& key, int32_t value) {
    entry(w, key);
    w.setValueInteger(value);
    w.setTable();
}

void putString(RbfWriter& w, const std::string& key, const std::string& value) {
    entry(w, key);
    w.setValueString(value.data(), uint32_t(value.size()));
    w.setTable();
}

void putBool(RbfWriter& w, const std::string& key, bool value) {
    entry(w, key);
    w.setValueBoolean(value);
    w.setTable();
}

void putFloat(RbfWriter& w, const std::string& key, float value) {
    entry(w, key);
    w.setValueFloat(value);
    w.setTable();
}

// Opens a table under `key`, fills it, and stores it.
void putTable(RbfWriter& w, const std::string& key, const std::function<void()>& fill) {
    // The outer key is set before pushTable, while fill sets keys of its own; this relies on the
    // writer keeping the outer key until the table is closed and stored.
    entry(w, key);
    w.pushTable();
    fill();
    w.setValueTable(w.popTable());
    w.setTable();
}

// Builds one whole file in memory. fill runs between pushTable and popTable, so it adds entries
// straight to the root table; caching is chosen before initialise.
std::string rbf(const std::function<void(RbfWriter&)>& fill, bool caching, bool canonical) {
    RbfWriter w;
    w.setCachingEnabled(caching);
    w.initialise();
    w.pushTable();
    fill(w);
    w.setValueTable(w.popTable());
    MemoryFile out;
    writeBuiltTree(w, &out, canonical);
    return out.written();
}

const std::vector<std::pair<std::string, std::function<void(RbfWriter&)>>> kTrees = {
    {"empty", [](RbfWriter&) {}},
    {"scalars",
     [](RbfWriter& w) {
         putString(w, "name", "text with \"quotes\"\r\nand a break");
         putBool(w, "flag", true);
         putBool(w, "off", false);
         putFloat(w, "ratio", 1.5f);
         putFloat(w, "tiny", -1e-30f);
         // Written as a subtraction because 2147483648 does not fit a 32-bit int; the value is the
         // smallest int32_t.
         put(w, "count", -2147483647 - 1);
         put(w, "ucs", 150);
         putString(w, "empty", "");
     }},
    {"nested",
     [](RbfWriter& w) {
         putTable(w, "b", [&] {
             put(w, "x", 5);
             putTable(w, "deeper", [&] { putString(w, "leaf", "v"); });
         });
         put(w, "a", 1);
         putTable(w, "c", [&] {});
     }},
    {"shared",
     [](RbfWriter& w) {
         // Three tables of equal content built separately, plus a key and string that the root
         // repeats, give the writer equal data to share. The keys are out of byte order, so
         // sorting moves them: two ends up after three, and z after y.
         for (const char* key : {"one", "two", "three"})
             putTable(w, key, [&] {
                 put(w, "z", 1);
                 put(w, "y", 2);
                 putString(w, "same", "same");
             });
         putString(w, "same", "same");
         put(w, "z", 1);
     }},
};

// `levels` tables, each holding the one below `fanOut` times under `key`,
// the first holding one integer: the writer shares a table given by number.
std::string sharedChain(uint32_t levels, uint32_t fanOut, const std::string& key) {
    RbfWriter w;
    w.initialise();
    w.pushTable();
    put(w, key, 1);
    uint32_t below = w.popTable();
    // Each round's table has fanOut * (1 + entries below) entries in a full walk. For 7 levels of
    // 16 that runs 1, 32, 528, 8464, 135440, 2167056, 34672912, from only 97 entries given to the
    // writer.
    for (uint32_t level = 1; level < levels; ++level) {
        w.pushTable();
        for (uint32_t i = 0; i < fanOut; ++i) {
            entry(w, key);
            w.setValueTable(below);
            w.setTable();
        }
        below = w.popTable();
    }
    w.setValueTable(below);
    MemoryFile out;
    w.writeToFile(&out, false);
    return out.written();
}

void rbfSeeds(const fs::path& folder) {
    for (const auto& [name, fill] : kTrees) {
        save(folder, name + ".rbf", rbf(fill, true, false));
        save(folder, name + "-uncached.rbf", rbf(fill, false, false));
        save(folder, name + "-canonical.rbf", rbf(fill, true, true));
    }
    // At and past the loader's bounds: the deepest nesting and the largest
    // expansion the writer makes; then, made byte by byte as the writer
    // refuses them, 2^40 entries, and 32 million entries of 32 GB of text.
    save(folder, "deep-1024.rbf", sharedChain(1024, 1, "t"));
    save(folder, "entry-edge.rbf", sharedChain(7, 16, "t"));
    save(folder, "entry-bomb.rbf", rbfTableChain(41, 2).bytes());
    RbfBytes text;
    uint32_t key = text.addKey(std::string(1000, 'k'));
    uint32_t below = text.addTable({text.addItem(key, eAttributeInteger, 1)});
    for (int level = 1; level < 25; ++level) {
        // Listed twice in the next table, so the uses of the table below double in each of the 24
        // rounds: 2^24 uses of the first table, each under the 1000-byte key, from 25 tables
        // added.
        uint32_t item = text.addItem(key, eAttributeTable, below);
        below = text.addTable({item, item});
    }
    text.root = below;
    save(folder, "text-bomb.rbf", text.bytes());
    // The length 8 is needed because the literal holds zero bytes, at the first of which a plain
    // conversion would stop. With the rest the file has 8 + 4 + 20 + 8 = 40 bytes.
    std::string claim = std::string("RBF\x1A\x01\x00\x00\x00", 8) + std::string(4, '\0') + std::string(20, '\xFF');
    save(folder, "huge-counts.rbf", claim + std::string(8, '\0'));
}

void textSeeds(const fs::path& folder) {
    // Held as plain C strings, so a text ends at its first zero byte; a seed that needs one inside
    // must be built with a length, as the start of huge-counts.rbf is.
    const std::pair<const char*, const char*> texts[] = {
        {"empty.txt", ""},
        {"comment.txt", "-- Made by Halvane\r\n"},
        {"written.txt",
         "-- Made by Halvane\r\n{\r\n| name: \"text\";\r\n| flag: true;\r\n| sub: {\r\n| | x: 5;\r\n"
         "| | y: 1.5f;\r\n| };\r\n| off: false;\r\n};\r\n"},
        {"numbers.txt",
         "{a:42;b:-42;c:007;d:-0;e:5f;f:5.f;g:-0.25f;h:0.9f;i:1e2f;j:1.5e2f;k:1e39f;l:1e-46f;m:1e3;"
         "n:25e-1;o:-25e-1;p:1e-12;q:1e10;r:2147483648;s:4294967296;t:5e;u:5e+;v:5e-;}"},
        {"keys.txt", "{ $x_1: \"\"; true: 1; false: 2; _: {}; Z9: \"\x01\xFF\"; }"},
        {"quoted-keys.txt",
         "{\r\n| \"a.b\": 1;\r\n| \"\": 2;\r\n| \"say \"\"hi\"\"\":{\"1x\" :3;};\r\n| \"\xc3\xa9\n\": 4;\r\n};\r\n"},
        {"bad-quoted-key.txt", "{\"a\"\"b: 1;}"},
        {"guides.txt", "{\n. a: {\n. . b: 1;\n. };\n| c: 2;\n}"},
        {"table-only.txt", "{}"},
        {"bad-minus.txt", "{a:- 1;}"},
        {"bad-fraction.txt", "{a:5.5;}"},
        {"bad-string.txt", "{a:\"open"},
        {"bad-unbalanced.txt", "{\n{\n{a:1;}"},
        {"bad-top.txt", "42;"},
        {"bad-key.txt", "{1a: 1;}"},
        {"bad-end.txt", "{}; x"},
    };
    for (const auto& [name, text] : texts) save(folder, name, text);
    // Two depths side by side, the first the same as in deep-1024.rbf. With 2 levels the text
    // would be {a:{a:1;};}; where each level is closed by a brace and a semicolon.
    for (int levels : {1024, 1025}) {
        std::string deep;
        for (int i = 0; i < levels; ++i) deep += "{a:";
        deep += "1;";
        for (int i = 0; i < levels; ++i) deep += "};";
        save(folder, "deep-" + std::to_string(levels) + ".txt", deep);
    }
}

void ucsSeeds(const fs::path& folder) {
    // Number 100 comes first and last, with the texts Foo and Bar, to seed a repeated key, and the
    // last row has no line feed. Between them stand an empty row, a text with a tab, an empty text
    // and a carriage return inside a text.
    const std::string sample =
        "100\tFoo\n0042\tleading zeros\r\n4294967295\tlargest\n\n5\ta\tb\n6\t\n"
        "7\tlone\rCR\n8\tcaf\xC3\xA9 \xF0\x9F\x98\x80\n100\tBar";
    std::string utf16 = "\xFF\xFE";
    // Puts each character's low byte first and a zero after it, so the digit 1 becomes 31 00 in
    // hex. This holds for ASCII text like this one.
    for (char c : std::string("1\tone\r\n2\ttwo\r\n")) utf16 += std::string{c, '\0'};
    save(folder, "utf8.ucs", sample);
    save(folder, "bom.ucs", "\xEF\xBB\xBF" + sample);
    save(folder, "utf16.ucs", utf16);
    save(folder, "bad-line.ucs", "1\tok\nno tab\n");
    save(folder, "bad-utf8.ucs", "1\tcut \xC3");
    // E0 80 AF is an overlong form of the slash, 0x2F, and stands on the second line, past a sound
    // first row.
    save(folder, "bad-overlong.ucs", "1\tok\n2\tlong \xE0\x80\xAF slash\n");
    save(folder, "bad-surrogate.ucs", "1\thalf \xED\xA0\x80 pair\n");
}

void jsonSeeds(const fs::path& folder) {
    // The second member is a std::string, not a pointer as in textSeeds, because some documents
    // are put together with long runs of zeros.
    const std::pair<const char*, std::string> documents[] = {
        {"empty.json", ""},
        {"table.json", "{}"},
        {"written.json",
         "{\n  \"cost\": {\n    \"build_time\": 28.5,\n    \"manpower\": 340\n  },\n  \"flags\": {},\n  \"icon\": "
         "\"icons/units/heavy_infantry\",\n  \"is_vehicle\": false,\n  \"range\": {\"@float\": 35}\n}\n"},
        {"typed.json",
         "{\"a\": {\"@float\": \"-0\"}, \"b\": {\"@float\": \"inf\"}, \"c\": {\"@float\": \"-inf\"}, \"d\": "
         "{\"@float\": \"nan\"}, \"e\": {\"@float\": 3.8833924e+19}, \"f\": {\"@float\": 38833924000000000000}}"},
        {"release-0.1.0.json", "{\"a\": 100.0, \"b\": -0.0, \"c\": Infinity, \"d\": -Infinity, \"e\": NaN}"},
        {"keys.json",
         "{\"a.b\": 1, \"a-b\": 2, \"a b\": 3, \"1x\": 4, \"\xc3\xa9\": 5, \"\": 6, \"@@float\": 7, "
         "\"\\udcff\\u0000\": 8}"},
        {"strings.json", "{\"s\": \"q\\\"\\\\\\n\\u00e9\\ud83d\\ude00\\udc80\", \"t\": \"\xf0\x9f\x98\x80\"}"},
        {"cut-lead-byte.json", "{\"a\":\"x\\u0041\xf4"},
        {"bad-numbers.json", "{\"a\": 1e309, \"b\": 1e400, \"c\": 2147483648}"},
        {"long-integer.json", "{\"a\": 1" + std::string(400, '0') + "}"},
        {"long-digits.json", "{\"a\": 1" + std::string(1000, '0') + ".5e-1000}"},
        {"bad-typed.json", "{\"a\": {\"@float\": 1, \"b\": 2}, \"@c\": {\"@float\": {}}}"},
        {"bad-root.json", "42"},
        {"bad-null.json", "{\"a\": [null]}"},
    };
    for (const auto& [name, json] : documents) save(folder, name, json);
    std::string deep;
    for (int i = 0; i < 1025; ++i) deep += "{\"a\":";
    save(folder, "deep.json", deep + "1" + std::string(1025, '}'));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    fs::path root = argv[1];
    // Each target gets its own folder under the root; save makes the folders as needed.
    rbfSeeds(root / "rbf_loader");
    textSeeds(root / "text_reader");
    ucsSeeds(root / "ucs_loader");
    jsonSeeds(root / "json_reader");
    return 0;
}
