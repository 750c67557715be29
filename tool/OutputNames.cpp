/*
 * Splits paths by scanning back from their end, and chooses output names and conversion directions
 * from extensions. The searches rest on fileNameStart, so "a.b/c" has no extension.
 */
#include "tool/OutputNames.h"

namespace halvane {

namespace {

// Gives the index just past the last separator: 2 for "a/b.txt", 0 when there is none, and the
// full length when the path ends in one.
uint32_t fileNameStart(const QuorString& path) {
    uint32_t n = path.length();
    while (n > 0 && path[n - 1] != u'/' && path[n - 1] != u'\\') --n;
    return n;
}

// Index of the last '.' in the file name, or npos.
uint32_t extensionDot(const QuorString& path) {
    uint32_t start = fileNameStart(path);
    // i stays one above the index tested, so the unsigned counter can stop at 0 without wrapping.
    for (uint32_t i = path.length(); i > start; --i)
        if (path[i - 1] == u'.') return i - 1;
    return QuorString::npos;
}

}  // namespace

QuorString folderOf(const QuorString& path) {
    uint32_t start = fileNameStart(path);
    return start == 0 ? QuorString(u".") : path.mid(0, start);
}

QuorString fileNameOf(const QuorString& path) { return path.mid(fileNameStart(path)); }

QuorString fileExtension(const QuorString& path) {
    uint32_t dot = extensionDot(path);
    return dot == QuorString::npos ? QuorString() : path.mid(dot + 1);
}

bool isRbfPath(const QuorString& path) { return fileExtension(path).compareCaseless("rbf") == 0; }

bool isJsonPath(const QuorString& path) { return fileExtension(path).compareCaseless("json") == 0; }

QuorString deriveOutputName(const QuorString& path, bool json) {
    uint32_t dot = extensionDot(path);
    QuorString name = dot == QuorString::npos ? path : path.mid(0, dot);
    // The test reads the whole path, as name has lost its extension: "a.rbf" gives "a.txt", or
    // "a.json" with json set, and "a.json" gives "a.rbf".
    name.append(QuorString(!isRbfPath(path) ? u".rbf" : json ? u".json" : u".txt"));
    return name;
}

Direction directionOf(const QuorString& inputPath, const QuorString& outputName) {
    if (isRbfPath(inputPath)) return {eForm::Rbf, isJsonPath(outputName) ? eForm::Json : eForm::Text};
    return {isJsonPath(inputPath) ? eForm::Json : eForm::Text, eForm::Rbf};
}

Direction directionOfContent(bool startsAsRbf, bool json) {
    eForm textual = json ? eForm::Json : eForm::Text;
    return startsAsRbf ? Direction{eForm::Rbf, textual} : Direction{textual, eForm::Rbf};
}

}  // namespace halvane
