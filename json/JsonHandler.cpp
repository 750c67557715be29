#include "json/JsonHandler.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "halvane/QuorFormat.h"

namespace halvane {

// RapidJSON reads a string, a key and a number from a copy of its stream
// that it hands back afterwards, so during those events the stream is still
// at the token's first byte; after '{', '[', true, false and null it is past
// them. Each event tells the input where its token starts: a refusal, or a
// fault of the parser, lies there or after it.

namespace {

constexpr std::string_view kTypedFloatKey = "@float";

constexpr const char16_t* kTypedFloatPayload =
    u"A typed float {\"@float\": ...} holds a number, or a string with a number, inf, -inf or nan";

}  // namespace

bool JsonHandler::refuse(size_t at, const QuorString& reason) {
    refusal = reason;
    refusalAt = at;
    return false;
}

bool JsonHandler::valueAllowed(size_t at) {
    if (typedFloat == Typed::Expected) return refuse(at, kTypedFloatPayload);
    if (depth > 0) return true;
    return refuse(at, u"The outermost value must be an object");
}

bool JsonHandler::member() {
    builder->setTable();
    return true;
}

bool JsonHandler::typedPayload(size_t at, const JsonNumber& number, std::string_view text) {
    if (number.kind != JsonNumber::Float) return refuse(at, jsonNumberRefusal(number, text));
    builder->setValueFloat(number.real);
    typedFloat = Typed::Read;
    return true;
}

bool JsonHandler::Null() {
    size_t at = consumed() - 4;
    keep(at);
    if (!valueAllowed(at)) return false;
    return refuse(at, u"null cannot be held in an attribute tree; use a string, number, boolean or object");
}

bool JsonHandler::Bool(bool value) {
    size_t at = consumed() - (value ? 4 : 5);
    keep(at);
    if (!valueAllowed(at)) return false;
    builder->setValueBoolean(value);
    return member();
}

bool JsonHandler::RawNumber(const char* number, uint32_t length, bool) {
    size_t at = consumed();
    keep(at);
    std::string_view text(number, length);
    if (typedFloat == Typed::Expected) return typedPayload(at, readTypedFloat(text, false), text);
    if (!valueAllowed(at)) return false;
    JsonNumber n = readJsonNumber(text);
    if (n.kind == JsonNumber::Integer)
        builder->setValueInteger(n.integer);
    else if (n.kind == JsonNumber::Float)
        builder->setValueFloat(n.real);
    else
        return refuse(at, jsonNumberRefusal(n, text));
    return member();
}

bool JsonHandler::restoreBytes(size_t at, const char*& string, uint32_t& length, const char16_t* what,
                               bool escapable) {
    // Raw input is valid UTF-8 (the reader checks it), so the three-byte
    // forms of U+D800 to U+DFFF (ED A0 80 to ED BF BF) come from escapes.
    const char* end = string + length;
    const char* p = escapable ? static_cast<const char*>(std::memchr(string, 0xED, length)) : nullptr;
    while (p && (end - p < 3 || uint8_t(p[1]) < 0xA0))
        p = static_cast<const char*>(std::memchr(p + 1, 0xED, size_t(end - p - 1)));
    if (p) {
        bytes.assign(string, p);
        while (p < end) {
            if (uint8_t(p[0]) == 0xED && end - p >= 3 && uint8_t(p[1]) >= 0xA0) {
                uint32_t unit = 0xD000 | (uint32_t(p[1] & 0x3F) << 6) | uint32_t(p[2] & 0x3F);
                if (unit < 0xDC80 || unit > 0xDCFF) {
                    char escape[8];
                    std::to_chars(escape, escape + sizeof escape, unit, 16);
                    return refuse(at, QuorFormat(u"The escape \\u%.4S is a lone surrogate; only \\udc80 to \\udcff "
                                                 u"stand for bytes",
                                                 std::string_view(escape, 4)));
                }
                bytes += char(unit & 0xFF);
                p += 3;
            } else {
                bytes += *p++;
            }
        }
        string = bytes.data();
        length = uint32_t(bytes.size());
    }
    if (length > maxTokenBytes)
        return refuse(at, QuorFormat(u"%s longer than %lu bytes cannot be held", what, maxTokenBytes));
    return true;
}

bool JsonHandler::takeString(const char* string, uint32_t length, bool escapable) {
    size_t at = consumed();
    keep(at);
    if (!restoreBytes(at, string, length, u"A string", escapable)) return false;
    if (typedFloat == Typed::Expected) {
        std::string_view text(string, length);
        return typedPayload(at, readTypedFloat(text, true), text);
    }
    if (!valueAllowed(at)) return false;
    builder->setValueString(string, length);
    return member();
}

// A key that starts with '@' is written with one more '@', so that "@float"
// means the typed float alone; other keys that start with a single '@' are
// kept for such forms and refused.
bool JsonHandler::takeKey(const char* key, uint32_t length, bool escapable) {
    size_t at = consumed();
    keep(opening ? openedAt : at);
    if (typedFloat != Typed::None) return refuse(at, u"A typed float {\"@float\": ...} has no other member");
    if (!restoreBytes(at, key, length, u"A key", escapable)) return false;
    std::string_view name(key, length);
    if (opening) {
        opening = false;
        if (name == kTypedFloatKey) {
            if (depth == 1) return refuse(openedAt, u"The outermost value must be an object");
            typedFloat = Typed::Expected;
            return true;
        }
        builder->pushTable();
    }
    if (name.starts_with("@@")) {
        ++key;
        --length;
    } else if (name == kTypedFloatKey) {
        return refuse(at, u"A typed float {\"@float\": ...} has no other member");
    } else if (name.starts_with('@')) {
        return refuse(at, QuorFormat(u"The key \"%s\" is kept for typed values; a key that starts with '@' is "
                                     u"written with one more '@'",
                                     shownToken(name)));
    }
    builder->setKey(key, length);
    return true;
}

bool JsonHandler::StartObject() {
    size_t at = consumed() - 1;
    keep(at);
    if (typedFloat == Typed::Expected) return refuse(at, kTypedFloatPayload);
    if (depth >= kRbfMaxDepth)
        return refuse(at, QuorFormat(u"Objects nested too deeply (more than %lu levels)", kRbfMaxDepth));
    ++depth;
    opening = true;
    openedAt = at;
    return true;
}

bool JsonHandler::EndObject(uint32_t) {
    --depth;
    if (typedFloat == Typed::Read) {
        typedFloat = Typed::None;
        return member();
    }
    if (opening) {
        opening = false;
        builder->pushTable();
    }
    builder->setValueTable(builder->popTable());
    // The root's value stays pending, for the writer to write.
    return depth == 0 || member();
}

bool JsonHandler::StartArray() {
    size_t at = consumed() - 1;
    keep(at);
    if (!valueAllowed(at)) return false;
    return refuse(at, u"An array cannot be held in an attribute tree; use an object");
}

}  // namespace halvane
