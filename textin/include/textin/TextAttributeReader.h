// Reads the text attribute form in one pass and turns it into calls on an
// IAttributeBuilder; it never builds a tree of its own.
//
// Calls made on the builder (for an RbfWriter, already initialised):
//   number, string, true, false    setValueInteger | setValueFloat |
//                                  setValueString | setValueBoolean
//   key, bare or quoted            setKey
//   '{'                            pushTable
//   '}'                            setValueTable(popTable())
//   ';' inside a table             setTable
// so an entry "k: v;" gives setKey, a value call, setTable, and a table value
// wraps its entries between pushTable and setValueTable(popTable()). A ';'
// after the outermost value makes no call: that value stays pending (for
// RbfWriter::writeToFile). Key and string bytes point into the input buffer and are valid
// only during the call. Nothing is called after an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "halvane/IFile.h"
#include "textin/ByteClass.h"
#include "textin/InputBuffer.h"
#include "textin/ScannedToken.h"

namespace halvane {

class IAttributeBuilder;

// What may come next. The values are the codes used for the states.
enum eReaderState : uint8_t {
    ExpectSeparator = 0,   // after a key
    ExpectValue = 1,       // at the start, or after a ':'
    ExpectKey = 2,         // after a '{', or a ';' inside a table
    ExpectTerminator = 3,  // after a value or a '}'
    ExpectEnd = 4,         // after the ';' that ends the outermost value
};

// How a TextAttributeReader reads; fixed for its life.
struct TextReaderOptions {
    // Floats read with correct rounding, and "inf", "-inf" and "nan" read as
    // values; otherwise the step-by-step arithmetic, and those words refused.
    bool exactFloats = false;
    // Control bytes in the input an error quotes are shown as \xNN (for a
    // terminal); otherwise quoted as they are.
    bool escapeQuotedControls = false;
    // Bounds the input buffer (see InputBuffer).
    int32_t maxTokenBytes = kInputBufferMaxCapacity;
};

class TextAttributeReader {
public:
    // Neither `file` nor `builder` is owned.
    TextAttributeReader(IFile* file, IAttributeBuilder* builder, const TextReaderOptions& options = {});

    // Reads to the end of input. Throws a QuorException* on the first error.
    void parse();

private:
    void readAll();
    // Throws a QuorException* naming the line, the next input bytes, `message`
    // and what the current state expected.
    [[noreturn]] void raiseError(const char16_t* message);
    void accept(ByteClass cls);
    // Raises a scanner's error where it points.
    [[noreturn]] void raiseScanError(ScannedToken error);
    bool startsWith(std::string_view word);
    bool readBoolean();
    bool readSpecialFloat();
    void readNumber();
    void readString();
    void skipByteOrderMark();
    void readKey();
    void readQuotedKey();
    // After a key: expects the ':', taking the usual ": " at once.
    void takeSeparator();
    void skipLayout();
    void skipComment();
    void openTable();
    void closeTable();
    void endStatement();

    InputBuffer input_;
    IAttributeBuilder* builder_;
    bool exactFloats_;
    bool escapeQuotedControls_;
    int32_t line_ = 1;                 // advanced by the line feeds that parse() consumes
    std::vector<int32_t> tableLines_;  // the line of each open '{', innermost last
    eReaderState state_ = ExpectValue;
    std::string quotedKey_;  // a quoted key's bytes when it held doubled quotes
};

}  // namespace halvane
