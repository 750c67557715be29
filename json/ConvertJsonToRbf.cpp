#include "json/ConvertJsonToRbf.h"

#include <memory>
#include <string_view>

#include "attrlib/ConverterRecords.h"
#include "attrlib/QuorException.h"
#include "attrlib/RbfWriteInLayout.h"
#include "attrlib/RbfWriter.h"
#include "attrlib/WholeFile.h"
#include "json/JsonHandler.h"
#include "rapidjson/error/en.h"
#include "rapidjson/reader.h"

namespace {

// Numbers arrive as their text, for our own exact reading; NaN and the
// infinities are read; raw bytes in strings must be UTF-8, which leaves the
// three-byte forms of surrogates to the \uXXXX escapes alone.
constexpr unsigned kParseFlags =
    rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseNanAndInfFlag | rapidjson::kParseValidateEncodingFlag;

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

}  // namespace

RbfStatistics convertJsonToRbf(IFile* input, IFile* output, const RbfWriteSettings& settings) {
    WholeFile whole(input);
    std::string_view text = whole.view();
    size_t start = 0;
    // An editor's UTF-8 mark is skipped, as the text reader does; a UTF-16
    // mark is better named than shown as an invalid value.
    if (text.starts_with("\xEF\xBB\xBF")) {
        start = 3;
    } else if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        raiseAt(text, 0, u"The file is saved as UTF-16 text; save it as UTF-8 to convert it");
    }

    auto writer = std::make_unique<RbfWriter>();
    if (!settings.cacheData) writer->setCachingEnabled(false);
    writer->initialise();

    rapidjson::StringStream stream(text.data() + start);
    JsonHandler handler;
    handler.builder = writer.get();
    handler.text = text.data();
    handler.cursor = &stream.src_;
    rapidjson::Reader reader;
    rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, handler);
    if (!result) {
        if (result.Code() == rapidjson::kParseErrorTermination) raiseAt(text, handler.refusalAt, handler.refusal);
        raiseAt(text, start + result.Offset(), QuorString::fromUtf8(rapidjson::GetParseError_En(result.Code())));
    }
    // The reader stops at a NUL byte as at the end.
    size_t stop = size_t(stream.src_ - text.data());
    if (stop < text.size()) raiseAt(text, stop, u"A NUL byte cannot appear in JSON text");

    writeInLayout(*writer, output, settings.altLayout);
    return statisticsOf(*writer);
}
