#include "textin/StringScanner.h"

#include <cstring>

#include "attrlib/IAttributeBuilder.h"
#include "textin/TextAttributeReader.h"

void scanString(TextAttributeReader& reader) {
    InputBuffer& input = reader.input;
    int32_t length = 0;
    for (;;) {
        // The bytes already read are searched at once; ensure() runs only at
        // their end, where it would read.
        int32_t available = input.available();
        const void* quote = std::memchr(input.data() + length, '"', size_t(available - length));
        if (quote) {
            length = int32_t(static_cast<const char*>(quote) - input.data());
            break;
        }
        length = available;
        if (!input.ensure(length)) reader.raiseError(u"String without closing '\"'");
    }
    // Line feeds inside the string do not advance the reader's line counter.
    reader.builder->setValueString(input.data(), uint32_t(length));
    input.advance(length + 1);
    reader.state = ExpectTerminator;
}
