// Turns RapidJSON's reading events into calls on an IAttributeBuilder, the
// same calls the text reader makes: the root object is pushTable ...
// setValueTable(popTable()), left pending; each member setKey, a value call,
// setTable. An object's pushTable waits for its first member, since the
// object {"@float": P} is not a table but a float (docs/json.md, "Typed
// floats"). What the attribute tree cannot hold is refused: the handler
// keeps the reason and where the refused token starts, and stops the parse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "halvane/IAttributeBuilder.h"
#include "halvane/QuorString.h"
#include "halvane/RbfLimits.h"
#include "json/JsonInput.h"
#include "json/JsonNumber.h"

namespace halvane {

struct JsonHandler {
    IAttributeBuilder* builder = nullptr;         // not owned
    JsonInput* input = nullptr;                   // not owned
    const JsonStream* stream = nullptr;           // the reader's position (see JsonHandler.cpp)
    uint32_t maxTokenBytes = kTextTokenMaxBytes;  // longest key or string taken
    uint32_t depth = 0;                           // open objects, the root and a typed float counting
    bool opening = false;                         // an object has begun, and its first member has not come
    size_t openedAt = 0;                          // offset in the input of that object's '{'
    enum class Typed : uint8_t { None, Expected, Read };
    Typed typedFloat = Typed::None;  // inside {"@float": P}: before P, or after it
    std::string bytes;               // a string with its \udcXX escapes turned back into bytes
    QuorString refusal;
    size_t refusalAt = 0;  // offset in the input of the refused token

    // The events RapidJSON's Reader sends; false stops it.
    bool Null();
    bool Bool(bool value);
    bool Int(int) { return false; }  // numbers come as text (RawNumber)
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const char* number, uint32_t length, bool copy);
    bool String(const char* string, uint32_t length, bool) { return takeString(string, length, true); }
    bool StartObject();
    bool Key(const char* key, uint32_t length, bool) { return takeKey(key, length, true); }
    bool EndObject(uint32_t members);
    bool StartArray();
    bool EndArray(uint32_t) { return false; }

    // A string or key of printable ASCII alone, which no escape made, read
    // straight from the input.
    bool plainString(const char* string, uint32_t length) { return takeString(string, length, false); }
    bool plainKey(const char* key, uint32_t length) { return takeKey(key, length, false); }

private:
    size_t consumed() const { return stream->Tell(); }
    // A token starts at `at`: no place before it is asked for again.
    void keep(size_t at) { input->keepFrom(at); }
    // After a value: the member is complete.
    bool member();
    // The value's place: false (with the refusal set) for a value at the
    // root or where a typed float's payload belongs.
    bool valueAllowed(size_t at);
    // The payload of a typed float: its value is the member's.
    bool typedPayload(size_t at, const JsonNumber& number, std::string_view text);
    bool takeString(const char* string, uint32_t length, bool escapable);
    bool takeKey(const char* key, uint32_t length, bool escapable);
    // Decodes \udcXX escapes in the string just read, when it may hold
    // them, and checks its length; false (with the refusal set) when it
    // holds another lone surrogate or is too long.
    bool restoreBytes(size_t at, const char*& string, uint32_t& length, const char16_t* what, bool escapable);
    bool refuse(size_t at, const QuorString& reason);
};

}  // namespace halvane
