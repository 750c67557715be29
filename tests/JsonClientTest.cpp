// Real JSON clients: Python's json module and jq read what we write, and we
// read what they write. A client that is not installed skips its test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/JsonSupport.h"
#include "tests/RbfWriterSupport.h"
#include "tests/TempDir.h"
#include "tests/TextInSupport.h"

namespace {

namespace fs = std::filesystem;

const char* const kPython = "/usr/bin/python3";

std::string jqPath() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin"})
        if (fs::exists(fs::path(dir) / "jq")) return (fs::path(dir) / "jq").string();
    return "";
}

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int run(const std::string& command) { return std::system(command.c_str()); }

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
    std::string tree = describeRbf(jsonToRbf(readFile(edited)), true);
    EXPECT_NE(tree.find("cost: {build_time: f:41e40000; fuel: f:3dcccccd; manpower: 400}"), std::string::npos) << tree;

    fs::path made = w.dir / "made.json";
    ASSERT_EQ(run(jq + " -n '{a: 1, b: -0.5, s: \"x\\u00e9\\n\", t: {u: true, v: {}}}' > " + made.string()), 0);
    EXPECT_EQ(describeRbf(jsonToRbf(readFile(made))), "{a: 1; b: f:bf000000; s: \"x\xc3\xa9\n\"; t: {u: true; v: {}}}");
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
    EXPECT_EQ(describeRbf(jsonToRbf(readFile(dir / "ascii.json"))), expected);
    EXPECT_EQ(describeRbf(jsonToRbf(readFile(dir / "utf8.json"))), expected);
    EXPECT_EQ(describeRbf(jsonToRbf(readFile(dir / "bytes.json"))),
              "{s: \"a\xff\x80"
              "b\"}");
    fs::remove_all(dir);
}

}  // namespace
