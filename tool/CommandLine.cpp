/*
 * Turns the argument list into ConverterOptions, left to right, so a repeated value switch keeps
 * its last value. Each argument is tried as a plain flag first, then as a switch that consumes the
 * argument after it. The first error is printed and its exit code returned, with the options set
 * so far left in place. Zero means the caller can go on, but it must check showHelp and
 * showVersion, which also return zero.
 */
#include "tool/CommandLine.h"

#include "tool/Console.h"
#include "tool/ExitCodes.h"

namespace halvane {

namespace {

// Switches without a value; false for a letter that is not one of them.
bool applyFlag(char16_t letter, ConverterOptions& options) {
    switch (letter) {
        case u'L': options.listMode = true; return true;
        case u'e': options.exactFloats = true; return true;
        case u'k': options.keepGoing = true; return true;
        case u'J': options.json = true; return true;
        case u'q': options.verbosity = 2; return true;
        case u'v': options.verbosity = 0; return true;
        case u's': options.sortValues = false; return true;
        case u'c': options.cacheData = false; return true;
        // Canonical layout also turns data caching off, and no switch here turns it back on.
        case u'R':
            options.layout = RbfLayout::Canonical;
            options.cacheData = false;
            return true;
        default: return false;
    }
}

bool takesValue(char16_t letter) {
    return letter == u'i' || letter == u'o' || letter == u'u' || letter == u'p' || letter == u'U' || letter == u'j';
}

void reportMissingValue(char16_t letter, const QuorString& arg) {
    if (letter == u'p')
        errorPrint(u"Expected path seperator to follow \"%s\"\n", arg);
    else if (letter == u'U' || letter == u'j')
        errorPrint(u"Expected number to follow \"%s\"\n", arg);
    else
        errorPrint(u"Expected filename to follow \"%s\"\n", arg);
}

// -j takes a whole number from 1 to kMaxJobs, nothing else.
constexpr uint32_t kMaxJobs = 1024;

bool parseJobs(const QuorString& text, uint32_t& jobs) {
    // Four digits hold the largest allowed count and keep the sum at 9999 or less, so it cannot
    // overflow. Leading zeros count towards the length: "0008" gives 8, "00008" is refused.
    if (text.isEmpty() || text.length() > 4) return false;
    uint32_t value = 0;
    for (uint32_t i = 0; i < text.length(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        value = value * 10 + uint32_t(text[i] - u'0');
    }
    if (value < 1 || value > kMaxJobs) return false;
    jobs = value;
    return true;
}

void applyValue(char16_t letter, const QuorString& value, ConverterOptions& options) {
    switch (letter) {
        case u'i': options.inputPath = value; break;
        case u'o': options.outputPath = value; break;
        case u'u': options.ucsPath = value; break;
        // Only the low byte of the first character is kept; an empty value gives a zero byte.
        case u'p': options.separator = value.isEmpty() ? 0 : static_cast<uint8_t>(value[0] & 0xFF); break;
        // Only 'U' gets here, as parseCommandLine handles 'j' itself; a new value switch needs its
        // own case.
        default: options.ucsThreshold = parseThreshold(value); break;
    }
}

}  // namespace

// Reads leading blanks, one optional sign and digits, and ignores whatever follows: "12abc" gives
// 12, and text without digits gives 0.
int32_t parseThreshold(const QuorString& text) {
    uint32_t i = 0, n = text.length();
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    // One above INT32_MAX, so that INT32_MIN can be reached after negation. Clamping at each digit
    // keeps the 64-bit sum from overflowing: "-3000000000" gives -2147483648, and without the sign
    // 2147483647.
    const int64_t limit = int64_t(INT32_MAX) + 1;
    int64_t value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > limit) value = limit;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

int parseCommandLine(int argc, const char16_t* const* argv, ConverterOptions& options) {
    for (int a = 1; a < argc; ++a) {
        QuorString arg(argv[a]);
        // Asking for help or the version ends the command line there.
        if (arg == QuorString(u"--help") || arg == QuorString(u"-h")) {
            options.showHelp = true;
            return 0;
        }
        if (arg == QuorString(u"--version")) {
            options.showVersion = true;
            return 0;
        }
        if (arg.isEmpty() || arg[0] != u'-') {
            errorPrint(u"Expected command line switch rather than \"%s\"\n", arg);
            return eExitNotASwitch;
        }
        // Switches are exactly two characters; any other length becomes '\0', which matches no
        // switch and is reported as unrecognised.
        char16_t letter = arg.length() == 2 ? arg[1] : u'\0';
        if (applyFlag(letter, options)) continue;
        if (!takesValue(letter)) {
            errorPrint(u"Unrecognised command line switch \"%s\"\n", arg);
            return eExitUnknownSwitch;
        }
        if (a + 1 >= argc) {
            reportMissingValue(letter, arg);
            return eExitMissingValue;
        }
        // The next argument is taken as it is, even when it starts with '-': "-o -L" sets the
        // output path to "-L".
        QuorString value(argv[++a]);
        if (letter != u'j') {
            applyValue(letter, value, options);
        } else if (!parseJobs(value, options.jobs)) {
            errorPrint(u"Expected a whole number of jobs from 1 to 1024 to follow \"-j\" rather than \"%s\"\n", value);
            return eExitMissingValue;
        }
    }
    return 0;
}

}  // namespace halvane
