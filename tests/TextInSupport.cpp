/*
 * Runs text through the real converter, or through the reader alone with a recording builder, and
 * turns the result into one string that tests can compare. A raised QuorException* becomes part of
 * that string and is deleted here.
 */
#include "tests/TextInSupport.h"

#include "halvane/MemoryFile.h"
#include "halvane/QuorException.h"
#include "tests/RecordingBuilder.h"

namespace halvane {

std::string textToRbf(std::string_view text, const ToRbfSettings& settings, RbfStatistics* stats) {
    MemoryFile input(text), output;
    RbfStatistics made = convertTextToRbf(&input, &output, settings);
    if (stats) *stats = made;
    return output.written();
}

std::string describeConverted(const std::function<std::string()>& convert) {
    try {
        return describeRbf(convert());
    } catch (QuorException* e) {
        std::string message = "error: " + e->message.toUtf8();
        delete e;
        return message;
    }
}

std::string describeText(std::string_view text) {
    return describeConverted([&] { return textToRbf(text); });
}

std::string readerOutcome(IFile& input, const TextReaderOptions& options) {
    RecordingBuilder builder;
    TextAttributeReader reader(&input, &builder, options);
    try {
        reader.parse();
    } catch (QuorException* e) {
        // Appended, so the calls made before the error stay in the outcome.
        builder.calls += " error: " + e->message.toUtf8();
        delete e;
    }
    return builder.calls;
}

std::string withoutQuote(const std::string& outcome) {
    size_t from = outcome.find(", at \"");
    size_t to = outcome.rfind("\":\n");
    return from == std::string::npos || to == std::string::npos ? outcome
                                                                : outcome.substr(0, from) + outcome.substr(to);
}

}  // namespace halvane
