/*
 * Prints the command's usage, either as help on standard output or after an error message on
 * standard error. Both go through writeUsageLines, which writes straight to the stream it is
 * given, so the quiet setting does not suppress them.
 */
#include "tool/Usage.h"

#include "tool/Console.h"

namespace halvane {

// Drops everything up to the last separator of either kind, so "bin/conv" gives "conv"; a path
// without one comes back whole.
QuorString programName(const QuorString& programPath) {
    uint32_t n = programPath.length();
    while (n > 0 && programPath[n - 1] != u'\\' && programPath[n - 1] != u'/') --n;
    return programPath.mid(n);
}

namespace {

// Each entry carries its own line feed, and array order is print order. The defaults quoted here,
// such as 100 for -U and the vertical bar for -p, repeat the initial values in ConverterOptions
// and must be changed along with them.
const char16_t* const kSwitchLines[] = {
    u"  -i; file to read from, either a .rbf file or a .txt file\n",
    u"  -o; file to write to, either a .rbf file or a .txt file\n",
    u"      if not given, then uses input name with .txt swapped for .rbf (and vice versa)\n",
    u"  -L; infile is a file containing a list of input files (one per line)\n",
    u"  -j; number of listed files to convert at once, or of threads for one file (defaults to one per hardware thread)\n",
    u"  -k; keep going: a listed file that fails to convert does not end the run\n",
    u"  -q; quiet output to console\n",
    u"  -v; verbose output to console\n",
    u"  -e; exact floats: each float keeps its 32 bits through text and back\n",
    u"  -J; JSON: .rbf files with derived names, and - (standard input or output), as JSON\n",
    u"  Options for writing text files:\n",
    u"  -p; path seperator to use (defaults to vertical bar)\n",
    u"  -u; UCS file to use to comment number values\n",
    u"  -U; Integers above which to interpret as UCS references (defaults to 100)\n",
    u"  -s; Disable sorting of values (use order from RBF file)\n",
    u"  Options for writing RBF files:\n",
    u"  -c; Disable caching of data (faster, but makes larger file)\n",
};

// The usage line, then one line for each switch.
void writeUsageLines(std::FILE* stream, const QuorString& programPath) {
    consoleWrite(stream,
                 QuorFormat<QuorString>(u"%s -i infile [-L | -o outfile] [-q | -v] [-p \".\" | -p \" \"] [-u ucsfile] "
                                        u"[-U threshold] [-s] [-c] [-e] [-J] [-j jobs] [-k]\n",
                                        programName(programPath)));
    // These lines are written as plain text, not as formats, so a percent sign in one would need
    // no escaping.
    for (const char16_t* line : kSwitchLines) consoleWrite(stream, QuorString(line));
}

}  // namespace

void printUsage(const QuorString& programPath) {
    errorPrint(u"Expected an input filename. Command format is:\n");
    writeUsageLines(stderr, programPath);
}

void printHelp(const QuorString& programPath) { writeUsageLines(stdout, programPath); }

}  // namespace halvane
