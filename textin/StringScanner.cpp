#include "textin/StringScanner.h"

#include "attrlib/RbfWriter.h"
#include "textin/TextAttributeReader.h"

void scanString(TextAttributeReader& reader) {
    InputBuffer& input = reader.input;
    int32_t length = 0;
    bool closed;
    while ((closed = input.ensure(length)) && input[length] != '"') ++length;
    if (!closed) reader.raiseError(u"String without closing '\"'");
    // Line feeds inside the string do not advance the reader's line counter.
    reader.writer->setValueString(input.data(), uint32_t(length));
    input.advance(length + 1);
    reader.state = ExpectTerminator;
}
