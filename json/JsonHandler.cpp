#include "json/JsonHandler.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

#include "attrlib/DecimalFloat.h"
#include "attrlib/KeyBytes.h"
#include "attrlib/QuorFormat.h"
#include "attrlib/RbfLimits.h"

// RapidJSON reads a string, a key and a number from a copy of its stream
// that it hands back afterwards, so during those events the cursor is still
// at the token's first byte; after '{', '[', true, false and null it is past
// them.

namespace {

// A key or number as an error quotes it: at most 40 bytes, control bytes as
// \xNN.
QuorString shown(const char* bytes, uint32_t length) {
    std::string_view text(bytes, length < 40 ? length : 40);
    QuorString s = QuorString::fromUtf8(text).escapeControls();
    if (length > 40) s.append(u"...", 3);
    return s;
}

}  // namespace

bool JsonHandler::refuse(size_t at, const QuorString& reason) {
    refusal = reason;
    refusalAt = at;
    return false;
}

bool JsonHandler::valueAllowed(size_t at) {
    if (depth > 0) return true;
    return refuse(at, u"The outermost value must be an object");
}

bool JsonHandler::member() {
    builder->setTable();
    return true;
}

bool JsonHandler::Null() {
    size_t at = consumed() - 4;
    if (!valueAllowed(at)) return false;
    return refuse(at, u"null cannot be held in an attribute tree; use a string, number, boolean or object");
}

bool JsonHandler::Bool(bool value) {
    if (!valueAllowed(consumed() - (value ? 4 : 5))) return false;
    builder->setValueBoolean(value);
    return member();
}

bool JsonHandler::RawNumber(const char* number, uint32_t length, bool) {
    size_t at = consumed();
    if (!valueAllowed(at)) return false;
    const char* end = number + length;
    std::string_view text(number, length);
    if (text == "NaN") {
        builder->setValueFloat(std::bit_cast<float>(uint32_t(0x7FC00000)));  // the one NaN the file keeps
    } else if (text == "Infinity" || text == "-Infinity") {
        builder->setValueFloat(number[0] == '-' ? -std::numeric_limits<float>::infinity()
                                                : std::numeric_limits<float>::infinity());
    } else if (text.find_first_of("NI") != std::string_view::npos) {
        return refuse(at, QuorFormat(u"\"%s\" is not a number; the special numbers are NaN, Infinity and -Infinity",
                                     shown(number, length)));
    } else if (text.find_first_of(".eE") == std::string_view::npos) {
        int32_t value = 0;
        if (std::from_chars(number, end, value).ec != std::errc())
            return refuse(at, QuorFormat(u"The integer %s is outside the 32-bit range", shown(number, length)));
        builder->setValueInteger(value);
    } else {
        DecimalFloat value = decimalToFloat(number, end);
        if (value.range == FloatRange::Above)
            return refuse(at, QuorFormat(u"The number %s is outside the float range", shown(number, length)));
        builder->setValueFloat(value.value);
    }
    return member();
}

bool JsonHandler::restoreBytes(const char*& string, uint32_t& length) {
    // Raw input is valid UTF-8 (the reader checks it), so the three-byte
    // forms of U+D800 to U+DFFF (ED A0 80 to ED BF BF) come from escapes.
    const char* end = string + length;
    const char* p = static_cast<const char*>(std::memchr(string, 0xED, length));
    while (p && (end - p < 3 || uint8_t(p[1]) < 0xA0))
        p = static_cast<const char*>(std::memchr(p + 1, 0xED, size_t(end - p - 1)));
    if (!p) return true;
    bytes.assign(string, p);
    while (p < end) {
        if (uint8_t(p[0]) == 0xED && end - p >= 3 && uint8_t(p[1]) >= 0xA0) {
            uint32_t unit = 0xD000 | (uint32_t(p[1] & 0x3F) << 6) | uint32_t(p[2] & 0x3F);
            if (unit < 0xDC80 || unit > 0xDCFF) {
                char escape[8];
                std::to_chars(escape, escape + sizeof escape, unit, 16);
                refusal = QuorFormat(u"The escape \\u%.4S is a lone surrogate; only \\udc80 to \\udcff stand for bytes",
                                     std::string_view(escape, 4));
                return false;
            }
            bytes += char(unit & 0xFF);
            p += 3;
        } else {
            bytes += *p++;
        }
    }
    string = bytes.data();
    length = uint32_t(bytes.size());
    return true;
}

bool JsonHandler::String(const char* string, uint32_t length, bool) {
    size_t at = consumed();
    if (!valueAllowed(at)) return false;
    if (!restoreBytes(string, length)) return refuse(at, refusal);
    builder->setValueString(string, length);
    return member();
}

bool JsonHandler::Key(const char* key, uint32_t length, bool) {
    size_t at = consumed();
    if (!restoreBytes(key, length)) return refuse(at, refusal);
    if (length == 0) return refuse(at, u"An empty key cannot be held; a key starts with a letter, '$' or '_'");
    if (!isKeyText(key, length))
        return refuse(at, QuorFormat(u"The key \"%s\" cannot be held; a key starts with a letter, '$' or '_' and goes "
                                     u"on with letters, digits, '$' and '_'",
                                     shown(key, length)));
    builder->setKey(key, length);
    return true;
}

bool JsonHandler::StartObject() {
    size_t at = consumed() - 1;
    if (depth >= kRbfMaxDepth)
        return refuse(at, QuorFormat(u"Objects nested too deeply (more than %lu levels)", kRbfMaxDepth));
    ++depth;
    builder->pushTable();
    return true;
}

bool JsonHandler::EndObject(uint32_t) {
    builder->setValueTable(builder->popTable());
    --depth;
    // The root's value stays pending, for the writer to write.
    return depth == 0 || member();
}

bool JsonHandler::StartArray() {
    size_t at = consumed() - 1;
    if (!valueAllowed(at)) return false;
    return refuse(at, u"An array cannot be held in an attribute tree; use an object");
}
