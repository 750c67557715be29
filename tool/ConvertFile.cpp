/*
 * Converts one file from RBF to JSON or text, or from either of these to RBF. convertFile opens
 * the input, settles the direction, opens the output, runs the converter and closes the output, in
 * that order, so that an input that cannot be opened leaves the output untouched. The direction
 * comes from the two names, or from the first bytes when the input is standard input. List mode
 * calls the same steps one by one, with convertOpened on worker threads and the printing steps on
 * the thread that commits.
 */
#include "tool/ConvertFile.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "halvane/Error.h"
#include "halvane/IFile.h"
#include "halvane/QuorException.h"
#include "halvane/RbfFormat.h"
#include "json/ConvertJsonToRbf.h"
#include "json/ConvertRbfToJson.h"
#include "textin/ConvertTextToRbf.h"
#include "textout/ConvertRbfToText.h"
#include "tool/Console.h"
#include "tool/OutputNames.h"
#include "tool/PeekedFile.h"
#include "tool/SameFile.h"

namespace halvane {

namespace {

// Reads the global options, as reportInputNotOpened is given none to pass on; halvaneMain sets
// errorsToTerminal before the first conversion.
QuorString shown(const QuorString& name) { return shownName(name, gConverterOptions.errorsToTerminal); }

// The output replaces its old file when complete, so it must be neither a
// file being read (the input, the loaded UCS table) nor the list being
// worked through. Most outputs do not exist yet, and one look at the output
// settles those.
bool wouldOverwriteSource(const QuorString& inputPath, const QuorString& outputName, const ConverterOptions& options) {
    FileIdentity output, source;
    if (!identifyFile(outputName, output)) return false;
    const QuorString* reads[] = {&inputPath, &options.ucsPath};
    for (const QuorString* read : reads) {
        if (read->isEmpty() || isStreamName(*read) || !identifyFile(*read, source) || source != output) continue;
        errorPrint(u"Cannot open output file '%s' as it is the input file '%s'\n", shown(outputName), shown(*read));
        return true;
    }
    // Outside list mode options.inputPath is the input itself, which the loop has already checked.
    if (options.listMode && !isStreamName(options.inputPath) && identifyFile(options.inputPath, source) &&
        source == output) {
        errorPrint(u"Cannot open output file '%s' as it is the list file '%s'\n", shown(outputName),
                   shown(options.inputPath));
        return true;
    }
    return false;
}

}  // namespace

void printStatistics(const RbfStatistics& stats) {
    verbosePrint(u"RBF stats:\n");
    verbosePrint(u"  %lu tables\n", stats.tables);
    verbosePrint(u"  %lu keys\n", stats.keys);
    verbosePrint(u"  %lu data items via %lu indicies\n", stats.dataItems, stats.indexEntries);
    verbosePrint(u"  %lu strings over %lu bytes\n", stats.strings, stats.stringBytes);
    verbosePrint(u"  %lu bytes saved by caching\n", stats.bytesSavedByCaching);
}

void reportInputNotOpened(const QuorString& inputPath) {
    errorPrint(u"Cannot open input file '%s'\n", shown(inputPath));
}

std::unique_ptr<IFile> openOutput(const QuorString& inputPath, const QuorString& outputName,
                                  const ConverterOptions& options, bool knownAbsent) {
    // `knownAbsent` lets list mode skip the identity checks: an output that does not exist cannot
    // be one of the sources. When the check does refuse, it has printed the reason itself, so a
    // failure gives one message.
    if (!knownAbsent && wouldOverwriteSource(inputPath, outputName, options)) return nullptr;
    std::unique_ptr<IFile> output(QuorOpenFileNoThrow(outputName, eFileOpenReplace));
    if (!output) errorPrint(u"Cannot open output file '%s'\n", shown(outputName));
    return output;
}

void announceConversion(Direction direction) {
    switch (direction.from) {
        case eForm::Rbf:
            if (direction.to == eForm::Json)
                consolePrint(u"Converting RBF to JSON...\n");
            else
                consolePrint(u"Converting RBF to text...\n");
            break;
        case eForm::Json: consolePrint(u"Converting JSON to RBF...\n"); break;
        case eForm::Text: consolePrint(u"Converting text to RBF...\n"); break;
    }
}

// `stats` is assigned only when a conversion to RBF returns; after an exception, or for RBF input,
// it keeps what the caller had in it.
void convertOpened(Direction direction, IFile* input, IFile* output, const ConverterOptions& options,
                   RbfStatistics& stats) {
    switch (direction.from) {
        case eForm::Rbf:
            if (direction.to == eForm::Json)
                convertRbfToJson(input, output, jsonWriterSettings(options));
            else
                convertRbfToText(input, output, textWriterSettings(options));
            break;
        case eForm::Json: stats = convertJsonToRbf(input, output, toRbfSettings(options)); break;
        case eForm::Text: stats = convertTextToRbf(input, output, toRbfSettings(options)); break;
    }
}

// Only the exact name matches, so "./-" still names a file. Whether "-" means a stream at all is
// the caller's choice, as with `streams` in convertFile.
bool isStreamName(const QuorString& path) { return path == QuorString(u"-"); }

namespace {

// Standard input, with its first bytes read to tell RBF from the rest.
std::unique_ptr<PeekedFile> openStandardInput() {
    std::unique_ptr<PeekedFile> peeked;
    // An error caught here leaves `peeked` null, which convertFile reports as an input that cannot
    // be opened.
    halvane::catchRecords([&] {
        peeked = std::make_unique<PeekedFile>(std::unique_ptr<IFile>(QuorOpenStandardStream(eFileOpenRead)),
                                              PeekedFile::kMax);
    });
    return peeked;
}

// '{', white space, then '"': how JSON starts, and text only when its first
// key is quoted, which is rare. So -J stays the one way to read JSON from
// standard input, and these bytes only earn a refusal of the text a hint.
bool startsLikeJson(const PeekedFile& peeked) {
    std::string_view ahead(reinterpret_cast<const char*>(peeked.ahead()), peeked.aheadCount());
    size_t open = ahead.find_first_not_of(" \t\r\n");
    if (open == std::string_view::npos || ahead[open] != '{') return false;
    // With `{ "a"`, `open` is 0 and `key` is 2, a quote, so the answer is true; with `{a` it is
    // false. When the peeked bytes end before the quote, `key` is npos and no hint is given.
    size_t key = ahead.find_first_not_of(" \t\r\n", open + 1);
    return key != std::string_view::npos && ahead[key] == '"';
}

// The refusal `e` with the hint added to its message.
[[noreturn]] void throwWithJsonHint(QuorException* e) {
    QuorString message = e->message;
    static constexpr char16_t kHint[] = u"\nThis looks like JSON; -J reads standard input as JSON";
    message.append(kHint, sizeof kHint / sizeof kHint[0] - 1);
    auto* hinted = new QuorException(e->file, e->line, message, e->previous);
    // The new exception has taken over the chain, so the old one must let go of it before it is
    // deleted.
    e->previous = nullptr;
    delete e;
    throw hinted;
}

std::unique_ptr<IFile> openStandardOutput() {
    std::unique_ptr<IFile> output;
    if (halvane::catchRecords([&] { output.reset(QuorOpenStandardStream(eFileOpenWrite)); }))
        errorPrint(u"Cannot open output file '-'\n");
    return output;
}

}  // namespace

bool convertFile(const QuorString& inputPath, const QuorString& outputPath, bool streams,
                 const ConverterOptions& options) {
    // Declared in this order so that the output is released before the input.
    std::unique_ptr<IFile> input;
    Direction direction{};
    bool fromStream = streams && isStreamName(inputPath);
    bool jsonLike = false;
    if (fromStream) {
        std::unique_ptr<PeekedFile> peeked = openStandardInput();
        if (peeked) {
            // The count is tested first so that memcmp never reads past a short input, which then
            // counts as not RBF.
            bool rbf = peeked->aheadCount() >= sizeof kRbfSignature &&
                       std::memcmp(peeked->ahead(), kRbfSignature, sizeof kRbfSignature) == 0;
            direction = directionOfContent(rbf, options.json);
            jsonLike = direction.from == eForm::Text && startsLikeJson(*peeked);
        }
        input = std::move(peeked);
    } else {
        input.reset(QuorOpenFileNoThrow(inputPath, eFileOpenRead));
    }
    if (!input) {
        // The output is left untouched: nothing could be written to it.
        reportInputNotOpened(inputPath);
        return false;
    }
    QuorString outputName = outputPath;
    // Standard input has no name to derive one from, so its result goes to standard output.
    if (outputName.isEmpty()) outputName = fromStream ? QuorString(u"-") : deriveOutputName(inputPath, options.json);
    bool toStream = streams && isStreamName(outputName);
    if (!fromStream) {
        direction = directionOf(inputPath, outputName);
        // The name "-" has no extension to ask for JSON, so for RBF input the option decides.
        if (toStream && direction.from == eForm::Rbf && options.json) direction.to = eForm::Json;
    }
    std::unique_ptr<IFile> output = toStream ? openStandardOutput() : openOutput(inputPath, outputName, options);
    if (!output) return false;
    announceConversion(direction);
    RbfStatistics stats;
    try {
        convertOpened(direction, input.get(), output.get(), options, stats);
    } catch (QuorException* e) {
        if (jsonLike) throwWithJsonHint(e);
        throw;
    }
    if (direction.to == eForm::Rbf) printStatistics(stats);
    // Closed here rather than left to the destructor, so that an error in finishing the file can
    // reach the caller as an exception. When the conversion throws, this is skipped.
    output->close();
    return true;
}

}  // namespace halvane
