// Real JSON clients: Python's json module, jq and Node read what we write,
// and we read what they write; what they write back unchanged is the tree
// we wrote. A client that is not installed skips its test.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "halvane/MemoryFile.h"
#include "halvane/RbfWriter.h"
#include "tests/FileBytes.h"
#include "tests/JsonSupport.h"
#include "tests/RbfWriterSupport.h"
#include "tests/TempDir.h"
#include "tests/TextInSupport.h"

using namespace halvane;

namespace {

namespace fs = std::filesystem;

const char* const kPython = "/usr/bin/python3";

std::string jqPath() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin"})
        if (fs::exists(fs::path(dir) / "jq")) return (fs::path(dir) / "jq").string();
    return "";
}

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

int run(const std::string& command) { return std::system(command.c_str()); }

std::string nodePath() {
    for (const char* path : {"/usr/bin/node", "/usr/local/bin/node", "/usr/bin/nodejs"})
        if (fs::exists(path)) return path;
    return "";
}

// A random tree of the values JSON clients tend to change: whole-number
// floats small and large, -0.0, the infinities, NaN, float bits of every
// kind, keys of any bytes, keys that start with '@', a table whose only key
// is "@float". Keys are distinct within a table, as clients keep one member
// per key. With `utf8`, strings and keys are UTF-8 (jq 1.6 turns the
// escapes of other bytes into U+FFFD).
struct ClientTree {
    std::mt19937 random;
    bool utf8;
    RbfWriter writer;

    ClientTree(uint32_t seed, bool utf8) : random(seed), utf8(utf8) { writer.initialise(); }

    std::string text(uint32_t most) {
        static const std::string_view kPieces[] = {"a",
                                                   "Z",
                                                   "0",
                                                   "9",
                                                   ".",
                                                   " ",
                                                   "-",
                                                   "@",
                                                   "\"",
                                                   "\\",
                                                   "\n",
                                                   "\x01",
                                                   "\x7f",
                                                   "\xc3\xa9",
                                                   "\xe2\x82\xac",
                                                   "\xf0\x9f\x98\x80"};
        std::string out;
        for (uint32_t n = random() % (most + 1); n; --n) {
            if (!utf8 && random() % 5 == 0)
                out += char(0x80 + random() % 128);
            else
                out += kPieces[random() % std::size(kPieces)];
        }
        return out;
    }
    float anyFloat() {
        static const float kSpecial[] = {0.0f,
                                         -0.0f,
                                         1.0f,
                                         35.0f,
                                         -2.0f,
                                         100.0f,
                                         8388609.0f,
                                         3.8833924e19f,
                                         1e38f,
                                         3.4028235e38f,
                                         28.5f,
                                         0.1f,
                                         1e-45f,
                                         -1.1754942e-38f,
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity()};
        switch (random() % 4) {
            case 0: return kSpecial[random() % std::size(kSpecial)];
            case 1: return float(int32_t(random() % 2000001) - 1000000);
            case 2: return std::bit_cast<float>(uint32_t(0x7FC00000));
            default: {
                float x = std::bit_cast<float>(uint32_t(random()));
                return x != x ? std::bit_cast<float>(uint32_t(0x7FC00000)) : x;
            }
        }
    }
    void entry(const std::string& key) { writer.setKey(key.data(), uint32_t(key.size())); }
    void table(uint32_t depth) {
        std::set<std::string> keys;
        for (uint32_t n = random() % 8; n; --n) {
            static const std::string kKeys[] = {"@float", "@@x", "@", "", "a.b", "1x", "k"};
            std::string k = random() % 3 ? text(6) : kKeys[random() % std::size(kKeys)];
            if (!keys.insert(k).second) continue;
            entry(k);
            switch (random() % (depth < 4 ? 7 : 5)) {
                case 0: writer.setValueInteger(int32_t(random())); break;
                case 1:
                case 2: writer.setValueFloat(anyFloat()); break;
                case 3: writer.setValueBoolean(random() % 2); break;
                case 4: {
                    std::string v = text(10);
                    writer.setValueString(v.data(), uint32_t(v.size()));
                    break;
                }
                case 5:
                    // A table that looks like a typed float.
                    nestTable(writer, [&] {
                        entry("@float");
                        writer.setValueInteger(35);
                        writer.setTable();
                    });
                    break;
                default: nestTable(writer, [&] { table(depth + 1); });
            }
            writer.setTable();
        }
    }
    std::string rbf() {
        return rbfOfRoot(writer, [&] { table(0); });
    }
};

// Writes random trees as JSON into a folder, has `command` (given the
// folder) write each file F back as F.out, and expects every F.out to read
// back to the tree of F: same types, same float bits, same bytes.
void expectClientKeepsTrees(const std::string& command, bool utf8) {
    fs::path dir = makeTempDir("halvane-client-");
    std::vector<std::string> trees;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        trees.push_back(ClientTree(seed, utf8).rbf());
        writeFile(dir / (std::to_string(seed) + ".json"), rbfToJson(trees.back(), {.sortValues = false}));
    }
    ASSERT_EQ(run(command + " " + dir.string()), 0) << command;
    for (uint32_t seed = 1; seed <= trees.size(); ++seed) {
        fs::path out = dir / (std::to_string(seed) + ".json.out");
        std::string back;
        try {
            back = describeRbf(jsonToRbf(slurp(out)), true);
        } catch (QuorException* e) {
            back = "error: " + e->message.toUtf8();
            delete e;
        }
        // Sorted: Node puts keys that are array indices first.
        ASSERT_EQ(back, describeRbf(trees[seed - 1], true)) << out << "\n" << slurp(out);
    }
    fs::remove_all(dir);
}

// Two documents as we write them: one in strict JSON, one with the
// special numbers.
struct Written {
    fs::path dir = makeTempDir("halvane-json-");
    fs::path strict = dir / "strict.json";
    fs::path special = dir / "special.json";

    Written() {
        writeFile(strict,
                  rbfToJson(rbftest::writeText(
                      "{name: \"caf\xc3\xa9 \xff\x01\"; cost: {manpower: 340; build_time: 28.5f; fuel: 0.1f;}; "
                      "flags: {}; on: true; big: 2147483647; tiny: 0.0000001f; huge: 100000000000000000000f;}")));
        writeFile(special, rbfToJson(jsonToRbf("{\"n\": NaN, \"i\": Infinity, \"m\": -Infinity}")));
    }
    ~Written() { fs::remove_all(dir); }
};

TEST(JsonClients, PythonReadsWhatWeWrite) {
    if (!fs::exists(kPython)) GTEST_SKIP() << "no " << kPython;
    Written w;
    for (const fs::path& file : {w.strict, w.special})
        EXPECT_EQ(run(std::string(kPython) + " -m json.tool " + file.string() + " > /dev/null"), 0) << file;
}

// jq 1.6 refuses NaN and Infinity, so it reads the strict document only.
TEST(JsonClients, JqReadsWhatWeWriteAndEditsIt) {
    std::string jq = jqPath();
    if (jq.empty()) GTEST_SKIP() << "no jq";
    Written w;
    fs::path edited = w.dir / "edited.json";
    ASSERT_EQ(run(jq + " '.cost.manpower = 400' " + w.strict.string() + " > " + edited.string()), 0);
    std::string tree = describeRbf(jsonToRbf(slurp(edited)), true);
    EXPECT_NE(tree.find("cost: {build_time: f:41e40000; fuel: f:3dcccccd; manpower: 400}"), std::string::npos) << tree;

    fs::path made = w.dir / "made.json";
    ASSERT_EQ(run(jq + " -n '{a: 1, b: -0.5, s: \"x\\u00e9\\n\", t: {u: true, v: {}}}' > " + made.string()), 0);
    EXPECT_EQ(describeRbf(jsonToRbf(slurp(made))), "{a: 1; b: f:bf000000; s: \"x\xc3\xa9\n\"; t: {u: true; v: {}}}");
}

// Each client re-serialises every file as a user would, through the plain
// pipeline: jq 1.6's `jq .`, Node's JSON.stringify(JSON.parse(...)), and
// Python's json.load then json.dump.
TEST(JsonClients, JqKeepsEveryTree) {
    std::string jq = jqPath();
    if (jq.empty()) GTEST_SKIP() << "no jq";
    expectClientKeepsTrees("sh -c 'for f in \"$0\"/*.json; do " + jq + " . \"$f\" > \"$f.out\" || exit 1; done'", true);
}

TEST(JsonClients, NodeKeepsEveryTree) {
    std::string node = nodePath();
    if (node.empty()) GTEST_SKIP() << "no node";
    expectClientKeepsTrees(
        node +
            " -e \"const fs = require('fs'); for (const f of fs.readdirSync(process.argv[1])) "
            "if (f.endsWith('.json')) { const p = process.argv[1] + '/' + f; "
            "fs.writeFileSync(p + '.out', JSON.stringify(JSON.parse(fs.readFileSync(p, 'utf8')))); }\"",
        false);
}

TEST(JsonClients, PythonKeepsEveryTree) {
    if (!fs::exists(kPython)) GTEST_SKIP() << "no " << kPython;
    expectClientKeepsTrees(std::string(kPython) +
                               " -c \"import json, pathlib, sys\n"
                               "for p in pathlib.Path(sys.argv[1]).glob('*.json'):\n"
                               "    with open(p, encoding='utf-8') as f: tree = json.load(f)\n"
                               "    with open(str(p) + '.out', 'w', encoding='utf-8') as f: json.dump(tree, f)\"",
                           false);
}

// The first block of `language` under "## Recipes" in docs/json.md.
std::string recipe(const std::string& language) {
    std::ifstream page(HALVANE_DOCS_DIR "/json.md");
    std::string line, block;
    while (std::getline(page, line) && line != "## Recipes") {}
    while (std::getline(page, line) && line != "```" + language) {}
    while (std::getline(page, line) && line != "```") block += line + "\n";
    return block;
}

// The recipes of docs/json.md, run as written on a file that holds every
// kind of value: each sets manpower to 400 and keeps everything else, types
// and bits included.
TEST(JsonClients, TheRecipesKeepWhatTheyDoNotChange) {
    const std::string tree =
        "{\"cost\": {\"manpower\": 340, \"build_time\": 28.5, \"range\": {\"@float\": 35}, \"big\": {\"@float\": "
        "3.8833924e+19}, \"neg\": {\"@float\": \"-0\"}, \"inf\": {\"@float\": \"-inf\"}, \"nan\": {\"@float\": "
        "\"nan\"}}, \"a.b\": 1, \"@@float\": 2, \"\": \"caf\u00e9\", \"flags\": {}}";
    std::string expected = describeRbf(jsonToRbf(std::string(tree).replace(tree.find("340"), 3, "400")), true);
    std::string jqLine;
    std::istringstream jqRecipe(recipe(""));
    for (std::string line; std::getline(jqRecipe, line);)
        if (line.starts_with("jq ")) jqLine = line;
    ASSERT_FALSE(jqLine.empty() || recipe("js").empty() || recipe("python").empty());
    struct Client {
        std::string program, file, command;
    };
    const Client clients[] = {
        {jqPath(), "", jqLine},
        {nodePath(), "recipe.js", nodePath() + " recipe.js"},
        {kPython, "recipe.py", std::string(kPython) + " recipe.py"},
    };
    for (const Client& client : clients) {
        if (client.program.empty() || !fs::exists(client.program)) continue;
        SCOPED_TRACE(client.command);
        fs::path dir = makeTempDir("halvane-recipe-");
        writeFile(dir / "units.json", rbfToJson(jsonToRbf(tree)));
        if (!client.file.empty()) writeFile(dir / client.file, recipe(client.file.ends_with(".py") ? "python" : "js"));
        ASSERT_EQ(run("cd " + dir.string() + " && " + client.command), 0);
        EXPECT_EQ(describeRbf(jsonToRbf(slurp(dir / "new.json")), true), expected);
        fs::remove_all(dir);
    }
}

// json.dump with ensure_ascii both ways, and with NaN and the infinities.
TEST(JsonClients, WeReadWhatPythonWrites) {
    if (!fs::exists(kPython)) GTEST_SKIP() << "no " << kPython;
    fs::path dir = makeTempDir("halvane-json-");
    fs::path script = dir / "dump.py";
    writeFile(script,
              "import json, sys\n"
              "tree = {'name': 'caf\\u00e9 \\U0001F600', 'n': -7, 'x': 0.1, 'big': 1e20, 'z': -0.0,\n"
              "        'nan': float('nan'), 'inf': float('-inf'), 't': {'on': True, 'off': False, 'e': {}}}\n"
              "for ascii in (True, False):\n"
              "    with open(sys.argv[1] + ('/ascii.json' if ascii else '/utf8.json'), 'w', encoding='utf-8') as f:\n"
              "        json.dump(tree, f, ensure_ascii=ascii, allow_nan=True, indent=1)\n"
              "with open(sys.argv[1] + '/bytes.json', 'w', encoding='ascii') as f:\n"
              "    json.dump({'s': b'a\\xff\\x80b'.decode('utf-8', 'surrogateescape')}, f)\n");
    ASSERT_EQ(run(std::string(kPython) + " " + script.string() + " " + dir.string()), 0);
    const std::string expected =
        "{name: \"caf\xc3\xa9 \xf0\x9f\x98\x80\"; n: -7; x: f:3dcccccd; big: f:60ad78ec; z: f:80000000; "
        "nan: f:7fc00000; inf: f:ff800000; t: {on: true; off: false; e: {}}}";
    EXPECT_EQ(describeRbf(jsonToRbf(slurp(dir / "ascii.json"))), expected);
    EXPECT_EQ(describeRbf(jsonToRbf(slurp(dir / "utf8.json"))), expected);
    EXPECT_EQ(describeRbf(jsonToRbf(slurp(dir / "bytes.json"))),
              "{s: \"a\xff\x80"
              "b\"}");
    fs::remove_all(dir);
}

}  // namespace
