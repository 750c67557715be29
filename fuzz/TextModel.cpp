/*
 * Recursive-descent parsing of table text into a ModelValue tree, with a separate sort for that
 * tree. Parser holds one cursor and one line counter: each reading method starts with the cursor
 * on the first byte of its construct and leaves it just past the last, with skip called between
 * tokens. A refusal writes its details into the shared ModelResult and then throws, which unwinds
 * all nested calls at once to readTextModel. The root is stored only as the last step, so a
 * refused text leaves no partial tree.
 */
#include "fuzz/TextModel.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "halvane/IAttributeTable.h"
#include "halvane/RbfLimits.h"

namespace halvane {

namespace {

// The values index kExpectations, so both lists must keep the same order.
enum Expecting { Separator, Value, Key, Terminator, End };

const char16_t* const kExpectations[] = {
    u"(was expecting a ':')",       u"(was expecting a value)",     u"(was expecting a key or end of table)",
    u"(was expecting a semicolon)", u"(was expecting end of file)",
};

bool isDigit(unsigned char b) { return b >= '0' && b <= '9'; }
bool isLetter(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }
bool startsKey(unsigned char b) { return isLetter(b) || b == '$' || b == '_'; }
bool continuesKey(unsigned char b) { return startsKey(b) || isDigit(b); }

// What a byte met where it does not belong is called.
const char16_t* unexpected(unsigned char b) {
    if (b == '-' || isDigit(b)) return u"Unexpected number";
    if (b == '"') return u"Unexpected string";
    if (startsKey(b)) return u"Unexpected key";
    switch (b) {
        case ':': return u"Unexpected key/value seperator";
        case ';': return u"Unexpected end of statement";
        case '{': return u"Unexpected table";
        case '}': return u"Unexpected end of table";
        case '.':
        case '|': return u"Unexpected character";
        default: return u"Invalid character";
    }
}

// Carries nothing, because the result is filled in before it is thrown.
struct Refusal {};

class Parser {
public:
    Parser(std::string_view text, ModelResult& result) : text_(text), result_(result) {}

    // The type of the root is judged last, so a syntax error after it wins: "5 x" is Syntax, while
    // "5;" is NotATable. The semicolon after the root is optional.
    void run() {
        skip(false);
        if (atEnd()) return;  // no value: an empty root table
        ModelValue value = readValue();
        skip(false);
        if (!atEnd()) {
            if (byte() != ';') fail(Terminator, unexpected(byte()));
            ++at_;
            skip(false);
            if (!atEnd()) fail(End, unexpected(byte()));
        }
        if (value.type != eAttributeTable) {
            result_.outcome = ModelOutcome::NotATable;
            throw Refusal();
        }
        result_.root = std::move(value);
    }

private:
    bool atEnd() const { return at_ >= text_.size(); }
    // The cast keeps bytes from 0x80 up from turning negative in comparisons. There is no bounds
    // check here: callers test atEnd() or has() first.
    unsigned char byte(size_t ahead = 0) const { return static_cast<unsigned char>(text_[at_ + ahead]); }
    bool has(size_t ahead) const { return at_ + ahead < text_.size(); }

    // White space and comments, and where a key may come, the guide characters.
    void skip(bool guides) {
        while (!atEnd()) {
            unsigned char b = byte();
            if (b == '\t' || b == '\r' || b == ' ') {
                ++at_;
            } else if (b == '\n') {
                // Only '\n' counts, so a CR LF pair is one line. The comment branch below stops
                // before the line break, which leaves it to be counted here.
                ++line_;
                ++at_;
            } else if (b == '-' && has(1) && byte(1) == '-') {
                at_ += 2;
                while (!atEnd() && byte() != '\r' && byte() != '\n') ++at_;
            } else if (guides && (b == '.' || b == '|')) {
                ++at_;
            } else {
                return;
            }
        }
    }

    // The quoted text starts at the cursor, so where a caller has left at_ decides what is
    // reported.
    [[noreturn]] void fail(Expecting expecting, const char16_t* message) {
        result_.outcome = ModelOutcome::Syntax;
        result_.line = line_;
        std::string_view rest = text_.substr(std::min(at_, text_.size()), 20);
        result_.quote = std::string(rest.substr(0, rest.find('\0')));
        result_.message = message;
        result_.expectation = kExpectations[expecting];
        throw Refusal();
    }

    // Needs at least one open table, so only readTable calls it, after its push.
    [[noreturn]] void unbalanced() {
        result_.outcome = ModelOutcome::Unbalanced;
        result_.line = openLines_.back();
        throw Refusal();
    }

    ModelValue readValue() {
        unsigned char b = byte();
        if (b == '-' || isDigit(b)) return readNumber();
        if (b == '"') return readString();
        if (b == '{') return readTable();
        if (b == 't' || b == 'f') {
            for (std::string_view word : {std::string_view("true"), std::string_view("false")}) {
                // No word boundary is checked: "truex" yields true, and the caller then refuses
                // the 'x' where it wants a semicolon.
                if (text_.substr(at_, word.size()) == word) {
                    at_ += word.size();
                    ModelValue v;
                    v.type = eAttributeBoolean;
                    v.bits = word.size() == 4;
                    return v;
                }
            }
        }
        fail(Value, unexpected(b));
    }

    ModelValue readString() {
        ++at_;
        // There are no escapes: a backslash is plain text and the next double quote ends the
        // string, unlike in a quoted key.
        size_t close = text_.find('"', at_);
        if (close == std::string_view::npos) fail(Value, u"String without closing '\"'");
        ModelValue v;
        v.type = eAttributeString;
        v.text = std::string(text_.substr(at_, close - at_));
        at_ = close + 1;
        return v;
    }

    // Up to a double quote that is not doubled; a doubled one is one quote.
    std::string readQuotedKey() {
        ++at_;
        std::string key;
        // For "a""b" the first round adds a and one quote and resumes past the pair; the second
        // adds b and stops, giving a"b. The cursor stays at the start of the key until then, so an
        // unclosed key is quoted from there.
        for (size_t from = at_;;) {
            size_t close = text_.find('"', from);
            if (close == std::string_view::npos) fail(Key, u"Key without closing '\"'");
            key += text_.substr(from, close - from);
            if (close + 1 < text_.size() && text_[close + 1] == '"') {
                key += '"';
                from = close + 2;
                continue;
            }
            at_ = close + 1;
            return key;
        }
    }

    ModelValue readTable() {
        // The number of open tables is the depth, and this limit also bounds the recursion through
        // readValue. Testing before the cursor moves makes the quote begin at the '{'.
        if (openLines_.size() >= kRbfMaxDepth) fail(Value, u"Tables nested too deeply");
        ++at_;
        openLines_.push_back(line_);
        ModelValue table;
        for (;;) {
            skip(true);
            if (atEnd()) unbalanced();
            if (byte() == '}') break;
            ModelEntry entry;
            if (byte() == '"') {
                entry.key = readQuotedKey();
            } else {
                if (!startsKey(byte())) fail(Key, unexpected(byte()));
                size_t length = 1;
                while (has(length) && continuesKey(byte(length))) ++length;
                entry.key = std::string(text_.substr(at_, length));
                at_ += length;
            }
            skip(false);
            // End of input is tested after each skip, both because byte() must not read past the
            // end and so that a cut-off table is reported as unbalanced, not as a syntax error.
            if (atEnd()) unbalanced();
            if (byte() != ':') fail(Separator, unexpected(byte()));
            ++at_;
            skip(false);
            if (atEnd()) unbalanced();
            entry.value = readValue();
            skip(false);
            if (atEnd()) unbalanced();
            // Required after the last entry too, unlike after the root.
            if (byte() != ';') fail(Terminator, unexpected(byte()));
            ++at_;
            table.entries.push_back(std::move(entry));
        }
        ++at_;
        openLines_.pop_back();
        return table;
    }

    // Digits, an optional fraction, exponent and float suffix, each step
    // rounded exactly as the text form defines it.
    ModelValue readNumber() {
        bool negative = byte() == '-';
        if (negative) ++at_;
        // j counts from the first digit while at_ stays there, so the digits can be read again
        // below and errors quote the number without its sign.
        size_t j = 0;
        while (has(j) && isDigit(byte(j))) ++j;
        if (j == 0) fail(Value, u"Expected number after minus sign");
        size_t digits = j;

        bool fractional = false;
        float fraction = 0, factor = 0.1f;
        if (has(j) && byte(j) == '.') {
            fractional = true;
            for (++j; has(j) && isDigit(byte(j)); ++j) {
                fraction = static_cast<float>(double(byte(j) - '0') * double(factor) + double(fraction));
                // The factor is itself rounded to float each time, so computing the fraction in
                // one step could change the last bits.
                factor = static_cast<float>(double(factor) * double(0.1f));
            }
        }
        bool exponentGiven = false;
        uint32_t exponent = 0;
        if (has(j) && (byte(j) == 'e' || byte(j) == 'E')) {
            exponentGiven = true;
            bool down = false;
            ++j;
            if (has(j) && byte(j) == '+') {
                ++j;
            } else if (has(j) && byte(j) == '-') {
                down = true;
                ++j;
            }
            // Wraps modulo 2^32, and no digit is required: "5e" has exponent 0.
            for (; has(j) && isDigit(byte(j)); ++j) exponent = exponent * 10 + uint32_t(byte(j) - '0');
            if (down) exponent = 0u - exponent;
        }
        bool isFloat = has(j) && (byte(j) == 'f' || byte(j) == 'F');
        if (isFloat) ++j;
        if (fractional && !isFloat)
            fail(Value, u"Expected number with decimal part to have the 'f' prefix to mark it as a float");

        ModelValue v;
        if (isFloat) {
            float value = 0;
            for (size_t i = 0; i < digits; ++i) {
                value = static_cast<float>(double(value) * 10.0);
                value = static_cast<float>(double(value) + double(byte(i) - '0'));
            }
            if (fractional) value = static_cast<float>(double(value) + double(fraction));
            if (negative) value = -value;
            // A zero stays zero, with its sign, whatever the exponent.
            if (exponentGiven && value != 0) {
                float l = static_cast<float>(std::log(10.0));
                float p = static_cast<float>(double(l) * double(static_cast<int32_t>(exponent)));
                // Ten to the exponent comes from exp(e * ln 10) with float rounding between steps,
                // so 1e2f gives about 100.0000076, one float above 100.
                float s = static_cast<float>(std::exp(double(p)));
                value = static_cast<float>(double(s) * double(value));
            }
            v.type = eAttributeFloat;
            v.bits = std::bit_cast<uint32_t>(value);
        } else {
            uint32_t value = 0;
            // Unsigned arithmetic makes overflow wrap: 4294967297 reads as 1.
            for (size_t i = 0; i < digits; ++i) value = value * 10 + uint32_t(byte(i) - '0');
            if (negative) value = 0u - value;
            if (exponentGiven) {
                int32_t e = static_cast<int32_t>(exponent);
                if (e >= 0) {
                    value *= powerOfTen(uint32_t(e));
                } else if (int64_t(e) <= -10) {
                    // Ten to the tenth does not fit the int32_t divisor, and it exceeds any 32-bit
                    // magnitude, so the quotient is zero anyway.
                    value = 0;
                } else {
                    int32_t divisor = 1;
                    for (int32_t k = 0; k < -e; ++k) divisor *= 10;
                    // Signed division truncates toward zero: -25e-1 gives -2.
                    value = static_cast<uint32_t>(static_cast<int32_t>(value) / divisor);
                }
            }
            v.type = eAttributeInteger;
            v.bits = value;
        }
        at_ += j;
        return v;
    }

    // Squaring keeps the recursion to about 31 levels even for an exponent near 2^31, with
    // products wrapping modulo 2^32. For 5, half is 100, squared 10000, times 10 is 100000.
    static uint32_t powerOfTen(uint32_t e) {
        if (e == 0) return 1;
        if (e == 1) return 10;
        uint32_t half = powerOfTen(e / 2);
        uint32_t p = half * half;
        return e % 2 ? p * 10 : p;
    }

    std::string_view text_;
    ModelResult& result_;
    size_t at_ = 0;
    int32_t line_ = 1;
    // Line of each '{' still open, innermost last.
    std::vector<int32_t> openLines_;
};

}  // namespace

ModelResult readTextModel(std::string_view text) {
    ModelResult result;
    // An editor's marks: UTF-8's is skipped, UTF-16's refused.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        result.outcome = ModelOutcome::Utf16;
        return result;
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    try {
        Parser(text, result).run();
    } catch (Refusal) {}
    return result;
}

void sortModel(ModelValue& table) {
    // Whole entries move, so each subtree stays with its key; nested tables are then sorted in
    // place.
    std::stable_sort(table.entries.begin(), table.entries.end(),
                     [](const ModelEntry& a, const ModelEntry& b) { return a.key < b.key; });
    for (ModelEntry& e : table.entries)
        if (e.value.type == eAttributeTable) sortModel(e.value);
}

}  // namespace halvane
