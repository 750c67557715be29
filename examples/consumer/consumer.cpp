// A program built on the installed attrlib: loads an RBF file, sets one
// top-level integer and writes the tree to a new RBF file.
//
//   consumer in.rbf out.rbf key value
//
// The loaded tree is read-only, so the copy is made by replaying it into an
// RbfWriter through the builder calls, with the new value in place of the old.
#include <attrlib/IAttributeTable.h>
#include <attrlib/IFile.h>
#include <attrlib/QuorException.h>
#include <attrlib/RbfAttributeFile.h>
#include <attrlib/RbfWriter.h>
#include <halvane/Error.h>
#include <halvane/Replay.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string_view>

namespace {

struct Change {
    std::string_view key;
    int32_t value;
    bool done = false;
};

// Copies the root's entries into `writer`, the one named by `change` with
// its new value.
void copyRoot(IAttributeTable& root, RbfWriter& writer, Change& change) {
    for (uint32_t i = 0; i < root.getChildCount(); ++i) {
        std::unique_ptr<IAttributeValue> entry(root.getChild(i));
        std::string_view key = halvane::keyOf(*entry);
        if (key == change.key && entry->getType() == eAttributeInteger) {
            writer.setKey(key.data(), uint32_t(key.size()));
            writer.setValueInteger(change.value);
            writer.setTable();
            change.done = true;
        } else {
            halvane::replayEntry(*entry, writer);
        }
    }
}

int run(const char* inputPath, const char* outputPath, Change& change) {
    RbfAttributeFile input;
    input.setSortValues(false);  // keep the file's order of entries
    {
        std::unique_ptr<IFile> file(QuorOpenFile(QuorString::fromUtf8(inputPath), eFileOpenRead));
        input.load(file.get());
    }

    RbfWriter writer;
    writer.initialise();
    {
        std::unique_ptr<IAttributeTable> root(input.getRootTable());
        writer.pushTable();
        copyRoot(*root, writer, change);
        writer.setValueTable(writer.popTable());
    }
    if (!change.done) {
        std::fprintf(stderr, "consumer: %s holds no top-level integer %.*s\n", inputPath,
                     static_cast<int>(change.key.size()), change.key.data());
        return 1;
    }

    std::unique_ptr<IFile> output(QuorOpenFile(QuorString::fromUtf8(outputPath), eFileOpenWrite));
    writer.writeToFile(output.get(), false);
    output->close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: consumer in.rbf out.rbf key integer\n");
        return 2;
    }
    Change change{argv[3], 0};
    std::string_view number(argv[4]);
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), change.value);
    if (error != std::errc() || end != number.data() + number.size()) {
        std::fprintf(stderr, "consumer: %s is not a 32-bit integer\n", argv[4]);
        return 2;
    }
    try {
        return halvane::throwAsError([&] { return run(argv[1], argv[2], change); });
    } catch (const std::exception& e) {
        // A library error's text is one line for each record, outermost first.
        std::fprintf(stderr, "consumer: %s\n", e.what());
        return 1;
    }
}
