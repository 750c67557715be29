// A program built on the installed Halvane library: loads an RBF file, sets
// one top-level integer and writes the tree to a new RBF file.
//
//   consumer in.rbf out.rbf key value
//
// The loaded tree is read-only, so the copy is made by replaying it into a
// writer, with the new value in place of the old.
#include <halvane/Error.h>
#include <halvane/RbfWriter.h>
#include <halvane/Replay.h>
#include <halvane/Tree.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string_view>

namespace {

// Returns whether the root held an integer named `key`.
bool copyWithChange(const char* inputPath, const char* outputPath, std::string_view key, int32_t value) {
    // The file's order of entries is kept.
    halvane::LoadedRbf input = halvane::LoadedRbf::load(inputPath, {.sortValues = false});
    halvane::RbfWriter writer(halvane::RbfWriteSettings{});
    bool changed = false;
    writer.pushTable();
    for (halvane::EntryView entry : input.root()) {
        if (entry.key() != key || entry.type() != halvane::eAttributeInteger) {
            halvane::replayEntry(entry.view(), writer);
            continue;
        }
        writer.setKey(key.data(), uint32_t(key.size()));
        writer.setValueInteger(value);
        writer.setTable();
        changed = true;
    }
    writer.setValueTable(writer.popTable());
    if (!changed) return false;
    // The output takes its name only once complete.
    auto output = halvane::openFile(outputPath, halvane::eFileOpenReplace);
    writer.write(*output);
    output->close();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: consumer in.rbf out.rbf key integer\n");
        return 2;
    }
    std::string_view key(argv[3]), number(argv[4]);
    int32_t value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) {
        std::fprintf(stderr, "consumer: %s is not a 32-bit integer\n", argv[4]);
        return 2;
    }
    try {
        // The writer's calls report errors as the library's records; this
        // turns them into halvane::Error as the handles throw.
        if (halvane::throwAsError([&] { return copyWithChange(argv[1], argv[2], key, value); })) return 0;
        std::fprintf(stderr, "consumer: %s holds no top-level integer %s\n", argv[1], argv[3]);
        return 1;
    } catch (const std::exception& e) {
        // A library error's text is one line for each record, outermost first.
        std::fprintf(stderr, "consumer: %s\n", e.what());
        return 1;
    }
}
