#include "tool/Usage.h"

#include "tool/Console.h"

QuorString programName(const QuorString& programPath) {
    uint32_t n = programPath.length();
    while (n > 0 && programPath[n - 1] != u'\\' && programPath[n - 1] != u'/') --n;
    return programPath.mid(n);
}

void printUsage(const QuorString& programPath) {
    errorPrint(u"Expected an input filename. Command format is:\n");
    errorPrint(
        u"%s -i infile [-L | -o outfile] [-q | -v] [-p \".\" | -p \" \"] [-u ucsfile] [-U threshold] [-s] [-c] [-e]\n",
        programName(programPath));
    errorPrint(u"  -i; file to read from, either a .rbf file or a .txt file\n");
    errorPrint(u"  -o; file to write to, either a .rbf file or a .txt file\n");
    errorPrint(u"      if not given, then uses input name with .txt swapped for .rbf (and vice versa)\n");
    errorPrint(u"  -L; infile is a file containing a list of input files (one per line)\n");
    errorPrint(u"  -q; quiet output to console\n");
    errorPrint(u"  -v; verbose output to console\n");
    errorPrint(u"  -e; exact floats: each float keeps its 32 bits through text and back\n");
    errorPrint(u"  Options for writing text files:\n");
    errorPrint(u"  -p; path seperator to use (defaults to vertical bar)\n");
    errorPrint(u"  -u; UCS file to use to comment number values\n");
    errorPrint(u"  -U; Integers above which to interpret as UCS references (defaults to 100)\n");
    errorPrint(u"  -s; Disable sorting of values (use order from RBF file)\n");
    errorPrint(u"  Options for writing RBF files:\n");
    errorPrint(u"  -c; Disable caching of data (faster, but makes larger file)\n");
}
