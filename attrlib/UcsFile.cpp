/*
 * Loads tables of numbered texts, one "number, tab, text" per line, and looks texts up by number.
 * Both load functions decode the bytes to UTF-16, then addEntries parses them into a separate map
 * and merges that into the table. Loading several files adds them up, a later one winning where
 * numbers coincide. Malformed input throws a QuorException pointer that names the source.
 */
#include "halvane/UcsFile.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "halvane/IFile.h"
#include "halvane/QuorException.h"
#include "halvane/Utf.h"
#include "halvane/WholeFile.h"

namespace halvane {

namespace {

// The 1-based line holding byte `at` of UTF-8 text.
uint32_t lineOf(std::string_view text, size_t at) {
    uint32_t line = 1;
    for (size_t i = 0; i < at; ++i) line += text[i] == '\n';
    return line;
}

// UTF-8 stays valid when split at LF bytes, so the first bad line can be
// found by decoding line by line.
uint32_t firstBadUtf8Line(std::string_view text) {
    size_t start = 0;
    std::u16string scratch;
    for (;;) {
        size_t end = text.find('\n', start);
        // With no further LF, npos as the length takes the rest of the text.
        std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        scratch.clear();
        if (!utf8ToUtf16(line, scratch)) return lineOf(text, start);
        // Reached when each line decoded by itself; the last line is then reported.
        if (end == std::string_view::npos) return lineOf(text, text.size());
        start = end + 1;
    }
}

std::u16string decode(std::string_view bytes, const QuorString& path) {
    std::u16string text;
    // FF FE marks UTF-16LE. Neither byte can occur in valid UTF-8, so the test cannot mistake such
    // a file. Input with the big-endian mark FE FF goes on to the UTF-8 branch and is rejected
    // there.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        if (bytes.size() % 2 != 0)
            throw new QuorException(nullptr, u"UCS file '%s' is UTF-16LE but holds an odd number of bytes (%lu)", path,
                                    uint64_t(bytes.size()));
        text.resize((bytes.size() - 2) / 2);
        // The low byte comes first, so 41 00 gives 0x0041. The unsigned casts keep bytes from 0x80
        // up from being sign-extended into the other half. Surrogates are not checked for pairing.
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = char16_t(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                               static_cast<unsigned char>(bytes[3 + 2 * i]) << 8);
        return text;
    }
    std::string_view body = bytes;
    // Left in, the mark would become part of the first number and fail the digit test. It holds no
    // LF, so line numbers are unaffected.
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    // UTF-8 never decodes to more UTF-16 units than it has bytes, so this is room enough.
    text.reserve(body.size());
    if (!utf8ToUtf16(body, text))
        throw new QuorException(nullptr, u"UCS file '%s' holds invalid UTF-8 on line %lu", path,
                                firstBadUtf8Line(body));
    return text;
}

using UcsEntries = std::unordered_map<uint32_t, QuorString>;

// Reads the entries of `text` into `entries`, later lines replacing earlier ones.
class UcsParser {
public:
    UcsParser(UcsEntries& entries, const QuorString& path) : entries_(entries), path_(path) {}

    // Empty lines are skipped but still counted, so the numbers in messages match the file. An LF
    // at the very end starts no further line.
    void parse(std::u16string_view text) {
        uint32_t lineNumber = 0;
        size_t start = 0;
        while (start < text.size()) {
            ++lineNumber;
            size_t end = text.find(u'\n', start);
            size_t next = end == std::u16string_view::npos ? text.size() : end + 1;
            std::u16string_view line = text.substr(start, next - start);
            if (end != std::u16string_view::npos) {
                // The line was cut with its LF included; that goes first, then a single CR before
                // it.
                line.remove_suffix(1);
                if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
            }
            start = next;
            if (line.empty()) continue;
            addLine(line, lineNumber);
        }
    }

private:
    void addLine(std::u16string_view line, uint32_t lineNumber) {
        // Only the first tab separates: "7\tA\tB" stores "A\tB" under 7. With nothing after the
        // tab, the entry is an empty text, which differs from having no entry.
        size_t tab = line.find(u'\t');
        if (tab == std::u16string_view::npos)
            throw new QuorException(nullptr,
                                    u"UCS file '%s', line %lu: expected a number, a tab and a text, but found no tab",
                                    path_, lineNumber);
        if (tab == 0)
            throw new QuorException(nullptr, u"UCS file '%s', line %lu: no number before the tab", path_, lineNumber);
        // Wider than the result so that the range test works: the value is at most 4294967295
        // before each digit, and ten times that plus nine still fits. For "4294967296" the last
        // digit makes it too large and it is refused. Leading zeros are accepted, so "007" is 7.
        uint64_t number = 0;
        for (size_t i = 0; i < tab; ++i) {
            char16_t c = line[i];
            if (c < u'0' || c > u'9')
                throw new QuorException(nullptr,
                                        u"UCS file '%s', line %lu: the number before the tab holds a character "
                                        u"other than a digit",
                                        path_, lineNumber);
            number = number * 10 + (c - u'0');
            if (number > 0xFFFFFFFFu)
                throw new QuorException(nullptr, u"UCS file '%s', line %lu: the number is larger than 4294967295",
                                        path_, lineNumber);
        }
        std::u16string_view entry = line.substr(tab + 1);
        entries_[static_cast<uint32_t>(number)] = QuorString(entry);
    }

    UcsEntries& entries_;
    // A reference, so the path must outlive the parser.
    const QuorString& path_;
};

}  // namespace

struct UcsFile::Impl {
    // Nodes never move, so the pointers that operator[] hands out stay valid
    // until the table is destroyed; a replaced entry keeps its node.
    UcsEntries entries;
};

UcsFile::UcsFile() : impl_(new Impl) {}
UcsFile::~UcsFile() = default;

void UcsFile::loadFromFile(const QuorString& path) {
    std::u16string text;
    {
        // The inner scope closes the file and drops its raw bytes before parsing, leaving only the
        // decoded text in memory.
        std::unique_ptr<IFile> file(QuorOpenFile(path, eFileOpenRead));
        WholeFile bytes(file.get());
        text = decode(bytes.view(), path);
    }
    addEntries(text, path);
}

// The name serves only in error messages; no file is opened.
void UcsFile::loadFromMemory(const void* bytes, size_t size, const QuorString& name) {
    addEntries(decode(std::string_view(static_cast<const char*>(bytes), size), name), name);
}

void UcsFile::addEntries(std::u16string_view text, const QuorString& name) {
    // Parsed aside first, so that a bad file leaves the table as it was.
    UcsEntries loaded;
    UcsParser(loaded, name).parse(text);
    // Numbers are unique within the loaded map, so its unspecified order does not affect the
    // result.
    for (auto& [number, entry] : loaded) impl_->entries[number] = std::move(entry);
}

// Gives null for a number without an entry. Otherwise the pointer leads to the table's own string,
// so a change made through it, or a later load of the same number, shows in both.
QuorString* UcsFile::operator[](uint32_t number) {
    auto it = impl_->entries.find(number);
    return it == impl_->entries.end() ? nullptr : &it->second;
}

uint32_t UcsFile::getEntryCount() const { return static_cast<uint32_t>(impl_->entries.size()); }

}  // namespace halvane
