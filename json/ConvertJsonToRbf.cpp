#include "json/ConvertJsonToRbf.h"

#include <string_view>

#include "convert/BuildRbf.h"
#include "convert/ConverterRecords.h"
#include "halvane/QuorException.h"
#include "halvane/QuorFormat.h"
#include "halvane/WholeFile.h"
#include "json/JsonHandler.h"
#include "json/JsonNumber.h"
#include "rapidjson/error/en.h"
#include "rapidjson/reader.h"

namespace halvane {

namespace {

// Numbers arrive as their text, for our own exact reading; NaN and the
// infinities are read; raw bytes in strings must be UTF-8, which leaves the
// three-byte forms of surrogates to the \uXXXX escapes alone.
constexpr unsigned kParseFlags =
    rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseNanAndInfFlag | rapidjson::kParseValidateEncodingFlag;

// Zero bytes after the input. The parse stops at the first, but the UTF-8
// check takes the three bytes after a lead byte before it judges them, so a
// lead byte at the very end is followed by three bytes that must be there.
constexpr size_t kPadding = 3;

// Line and column (both from 1) of `offset`; the column counts characters,
// each UTF-8 sequence as one.
[[noreturn]] void raiseAt(std::string_view text, size_t offset, const QuorString& reason) {
    int64_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        uint8_t b = uint8_t(text[i]);
        if (b == '\n') {
            ++line;
            column = 1;
        } else if ((b & 0xC0) != 0x80) {
            ++column;
        }
    }
    throw new QuorException(kConverterSource, eLineTextSyntax, nullptr,
                            u"Error while reading JSON file; on line %li, column %li:\n%s", line, column, reason);
}

// A number at the root is refused before the parse sees it, as any root but
// an object is, rather than named for a size past a double's.
void refuseRootNumber(std::string_view text, size_t start) {
    size_t i = text.find_first_not_of(" \t\r\n", start);
    if (i == std::string_view::npos) return;
    char c = text[i];
    if (c == '-' || (c >= '0' && c <= '9') || c == 'N' || c == 'I')
        raiseAt(text, i, u"The outermost value must be an object");
}

// RapidJSON refuses a number whose digits before the exponent, or whose
// exponent, pass a double's range. Most are beyond a float's too and are
// refused as such; the rest stand for an ordinary float with more digits
// than the parser takes.
QuorString tooBigNumber(const char* number) {
    std::string_view text(number, jsonNumberLength(number));
    JsonNumber n = readJsonNumber(text);
    if (n.kind != JsonNumber::Integer && n.kind != JsonNumber::Float) return jsonNumberRefusal(n, text);
    return QuorFormat(u"The number %s has more digits before its point than a double holds; write it with an exponent",
                      shownToken(text));
}

// Drives `builder` with the JSON of `text` from `start`.
void readJson(std::string_view text, size_t start, const JsonReadLimits& limits, IAttributeBuilder& builder);

}  // namespace

RbfStatistics convertJsonToRbf(IFile* input, IFile* output, const ToRbfSettings& settings,
                               const JsonReadLimits& limits) {
    WholeFile whole(input, limits.maxInputBytes, kPadding);
    std::string_view text = whole.view();
    if (whole.tooLarge())
        raiseAt(text, limits.maxInputBytes,
                QuorFormat(u"The JSON input is larger than %lu bytes, the most that is read", limits.maxInputBytes));
    size_t start = 0;
    // An editor's UTF-8 mark is skipped, as the text reader does; a UTF-16
    // mark is better named than shown as an invalid value.
    if (text.starts_with("\xEF\xBB\xBF")) {
        start = 3;
    } else if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        raiseAt(text, 0, u"The file is saved as UTF-16 text; save it as UTF-8 to convert it");
    }
    refuseRootNumber(text, start);
    return buildRbf(output, settings, int64_t(text.size()),
                    [&](IAttributeBuilder& builder) { readJson(text, start, limits, builder); });
}

namespace {

void readJson(std::string_view text, size_t start, const JsonReadLimits& limits, IAttributeBuilder& builder) {
    rapidjson::StringStream stream(text.data() + start);
    JsonHandler handler;
    handler.builder = &builder;
    handler.text = text.data();
    handler.cursor = &stream.src_;
    handler.maxTokenBytes = limits.maxTokenBytes;
    rapidjson::Reader reader;
    rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, handler);
    if (!result) {
        size_t at = start + result.Offset();
        switch (result.Code()) {
            case rapidjson::kParseErrorTermination: raiseAt(text, handler.refusalAt, handler.refusal);
            case rapidjson::kParseErrorNumberTooBig: raiseAt(text, at, tooBigNumber(text.data() + at));
            default: raiseAt(text, at, QuorString::fromUtf8(rapidjson::GetParseError_En(result.Code())));
        }
    }
    // The reader stops at a NUL byte as at the end.
    size_t stop = size_t(stream.src_ - text.data());
    if (stop < text.size()) raiseAt(text, stop, u"A NUL byte cannot appear in JSON text");
}

}  // namespace

}  // namespace halvane
