#include "json/ConvertJsonToRbf.h"

#include <string_view>

#include "convert/BuildRbf.h"
#include "convert/ConverterRecords.h"
#include "halvane/QuorException.h"
#include "halvane/QuorFormat.h"
#include "json/JsonHandler.h"
#include "json/JsonInput.h"
#include "json/JsonNumber.h"
#include "json/JsonStreamReading.h"
#include "rapidjson/error/en.h"
#include "rapidjson/reader.h"

namespace halvane {
namespace {

// Numbers arrive as their text, for our own exact reading; NaN and the
// infinities are read; raw bytes in strings must be UTF-8, which leaves the
// three-byte forms of surrogates to the \uXXXX escapes alone.
constexpr unsigned kParseFlags =
    rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseNanAndInfFlag | rapidjson::kParseValidateEncodingFlag;

// The same reading with a flag that only the end of the whole parse looks
// at: its string and number scans are the reader's own, which the ones
// below fall back to.
constexpr unsigned kOwnScans = kParseFlags | rapidjson::kParseStopWhenDoneFlag;

using Reader = rapidjson::GenericReader<JsonUtf8, JsonUtf8>;

}  // namespace
}  // namespace halvane

// The reader's string scan copies every string before the handler sees it.
// A plain one (printable ASCII up to its closing quote, whole in the block:
// most keys and strings) goes to the handler straight from the block
// instead; anything else takes the reader's scan, so what is refused and
// where stays the same.
template <>
template <>
void halvane::Reader::ParseString<halvane::kParseFlags, halvane::JsonStream, halvane::JsonHandler>(
    halvane::JsonStream& is, halvane::JsonHandler& handler, bool isKey) {
    const char* text = is.cur + 1;  // past the opening quote
    size_t length = halvane::json_runs::stringRun(text);
    if (text[length] != '"') return ParseString<halvane::kOwnScans>(is, handler, isKey);
    // The handler learns where the string starts from the stream, so it
    // moves on only afterwards.
    bool more = isKey ? handler.plainKey(text, uint32_t(length)) : handler.plainString(text, uint32_t(length));
    is.cur = text + length + 1;
    if (!more) RAPIDJSON_PARSE_ERROR(rapidjson::kParseErrorTermination, is.Tell());
}

// The reader's number scan works out the value it is not asked for and
// copies the text twice before the handler sees it. A plain number (most
// of them) goes to the handler straight from the block instead, which it
// reads as it reads the copy; anything else takes the reader's scan, so what
// is refused and where stays the same.
template <>
template <>
void halvane::Reader::ParseNumber<halvane::kParseFlags, halvane::JsonStream, halvane::JsonHandler>(
    halvane::JsonStream& is, halvane::JsonHandler& handler) {
    size_t length = halvane::plainNumberLength(is.cur);
    if (length == 0) return ParseNumber<halvane::kOwnScans>(is, handler);
    // The handler learns where the number starts from the stream, so it
    // moves on only afterwards.
    if (!handler.RawNumber(is.cur, rapidjson::SizeType(length), false))
        RAPIDJSON_PARSE_ERROR(rapidjson::kParseErrorTermination, is.Tell());
    is.cur += length;
}

namespace halvane {

namespace {

// Line and column (both from 1) of `offset`; the column counts characters,
// each UTF-8 sequence as one. A larger input than the bound is refused
// first, whatever else is wrong with it.
[[noreturn]] void raiseAt(JsonInput& input, size_t offset, const QuorString& reason, size_t maxBytes) {
    JsonInput::Place place = input.placeOf(offset);
    if (input.passesBound()) {
        place = input.placeOf(maxBytes);
        throw new QuorException(
            kConverterSource, eLineTextSyntax, nullptr, u"Error while reading JSON file; on line %li, column %li:\n%s",
            place.line, place.column,
            QuorFormat(u"The JSON input is larger than %lu bytes, the most that is read", maxBytes));
    }
    throw new QuorException(kConverterSource, eLineTextSyntax, nullptr,
                            u"Error while reading JSON file; on line %li, column %li:\n%s", place.line, place.column,
                            reason);
}

// Skips an editor's UTF-8 mark, as the text reader does; a UTF-16 mark is
// better named than shown as an invalid value. A number at the root is
// refused before the parse sees it, as any root but an object is, rather
// than named for a size past a double's.
void checkStart(JsonInput& input, JsonStream& stream, size_t maxBytes) {
    JsonStream probe = stream;
    char mark[3];
    for (char& c : mark) c = probe.Take();
    if (std::string_view(mark, 3) == "\xEF\xBB\xBF")
        stream = probe;
    else if (std::string_view(mark, 2) == "\xFF\xFE" || std::string_view(mark, 2) == "\xFE\xFF")
        raiseAt(input, 0, u"The file is saved as UTF-16 text; save it as UTF-8 to convert it", maxBytes);
    probe = stream;
    char c;
    while ((c = probe.Peek()) == ' ' || c == '\t' || c == '\r' || c == '\n') probe.Take();
    if (c == '-' || (c >= '0' && c <= '9') || c == 'N' || c == 'I')
        raiseAt(input, probe.Tell(), u"The outermost value must be an object", maxBytes);
}

// RapidJSON refuses a number whose digits before the exponent, or whose
// exponent, pass a double's range. Most are beyond a float's too and are
// refused as such; the rest stand for an ordinary float with more digits
// than the parser takes.
QuorString tooBigNumber(const std::string& number) {
    std::string_view text(number.c_str(), jsonNumberLength(number.c_str()));
    JsonNumber n = readJsonNumber(text);
    if (n.kind != JsonNumber::Integer && n.kind != JsonNumber::Float) return jsonNumberRefusal(n, text);
    return QuorFormat(u"The number %s has more digits before its point than a double holds; write it with an exponent",
                      shownToken(text));
}

// Drives `builder` with the JSON that `stream` reads from `in`.
void readJson(JsonInput& in, JsonStream& stream, const JsonReadLimits& limits, IAttributeBuilder& builder) {
    JsonHandler handler;
    handler.builder = &builder;
    handler.input = &in;
    handler.stream = &stream;
    handler.maxTokenBytes = limits.maxTokenBytes;
    Reader reader;
    rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, handler);
    if (!result) {
        size_t at = result.Offset();
        switch (result.Code()) {
            case rapidjson::kParseErrorTermination:
                raiseAt(in, handler.refusalAt, handler.refusal, limits.maxInputBytes);
            case rapidjson::kParseErrorNumberTooBig:
                raiseAt(in, at, tooBigNumber(in.numberAt(at)), limits.maxInputBytes);
            default:
                raiseAt(in, at, QuorString::fromUtf8(rapidjson::GetParseError_En(result.Code())), limits.maxInputBytes);
        }
    }
    // The reader stops at a NUL byte as at the end.
    if (!in.atEnd(stream)) raiseAt(in, stream.Tell(), u"A NUL byte cannot appear in JSON text", limits.maxInputBytes);
}

}  // namespace

RbfStatistics convertJsonToRbf(IFile* input, IFile* output, const ToRbfSettings& settings,
                               const JsonReadLimits& limits) {
    JsonInput in(input, limits.maxInputBytes, limits.blockBytes);
    JsonStream stream = in.start();
    checkStart(in, stream, limits.maxInputBytes);
    return buildRbf(output, settings, input->size(),
                    [&](IAttributeBuilder& builder) { readJson(in, stream, limits, builder); });
}

}  // namespace halvane
