// A program built on the installed attrlib: loads an RBF file, sets one
// top-level integer and writes the tree to a new RBF file.
//
//   consumer in.rbf out.rbf key value
//
// The loaded tree is read-only, so the copy is made by walking it into an
// RbfWriter through the builder calls, with the new value in place of the old.
#include <attrlib/IAttributeTable.h>
#include <attrlib/IFile.h>
#include <attrlib/QuorException.h>
#include <attrlib/RbfAttributeFile.h>
#include <attrlib/RbfWriter.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

struct Change {
    std::string_view key;
    int32_t value;
    bool done = false;
};

// Replays `table`'s entries into `writer`; `change` applies at the top level only.
void copyEntries(IAttributeTable* table, RbfWriter& writer, Change* change) {
    for (uint32_t i = 0; i < table->getChildCount(); ++i) {
        std::unique_ptr<IAttributeValue> entry(table->getChild(i));
        uint32_t keyLength = 0;
        const char* key = entry->getNameText(keyLength);
        writer.setKey(key, keyLength);
        switch (entry->getType()) {
            case eAttributeString: {
                uint32_t length = 0;
                const char* text = entry->getValueString(length);
                writer.setValueString(text, length);
                break;
            }
            case eAttributeBoolean:
                writer.setValueBoolean(entry->getValueBoolean());
                break;
            case eAttributeFloat:
                writer.setValueFloat(entry->getValueFloat());
                break;
            case eAttributeInteger:
                if (change && std::string_view(key, keyLength) == change->key) {
                    writer.setValueInteger(change->value);
                    change->done = true;
                } else {
                    writer.setValueInteger(entry->getValueInteger());
                }
                break;
            case eAttributeTable: {
                std::unique_ptr<IAttributeTable> inner(entry->getValueTable());
                writer.pushTable();
                copyEntries(inner.get(), writer, nullptr);
                writer.setValueTable(writer.popTable());
                break;
            }
            default:
                throw new QuorException(nullptr, u"Entry %S has a value of unknown type",
                                        std::string_view(key, keyLength));
        }
        writer.setTable();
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
        copyEntries(root.get(), writer, &change);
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
        return run(argv[1], argv[2], change);
    } catch (QuorException* e) {
        // The chain runs from the outermost record to the first cause.
        for (QuorException* record = e; record; record = record->previous)
            std::fprintf(stderr, "consumer: %s\n", record->message.toUtf8().c_str());
        delete e;
        return 1;
    }
}
