// A second, independent reading of the text form for the text reader's fuzz
// target: a recursive-descent parser built from the grammar, giving the tree
// that a conversion must store, or the refusal it must report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvane {

struct ModelEntry;

struct ModelValue {
    uint32_t type = 2;                // eAttributeType
    uint32_t bits = 0;                // a boolean, float or integer as stored
    std::string text;                 // a string
    std::vector<ModelEntry> entries;  // a table, in text order
};

struct ModelEntry {
    std::string key;
    ModelValue value;
};

enum class ModelOutcome {
    Accepted,    // `root` holds the tree
    Syntax,      // a reader error: line, quote, message, expectation
    Unbalanced,  // input ended inside a table: line of the innermost '{'
    NotATable,   // read, but the outermost value is not a table
    Utf16,       // starts with a UTF-16 byte-order mark
};

struct ModelResult {
    ModelOutcome outcome = ModelOutcome::Accepted;
    ModelValue root;
    int32_t line = 1;
    std::string quote;  // up to 20 bytes from the error, cut at a zero byte
    std::u16string message;
    std::u16string expectation;
};

ModelResult readTextModel(std::string_view text);

// The same tree with every table's entries ordered by key, ties in text order.
void sortModel(ModelValue& table);

}  // namespace halvane
