#include "tool/Console.h"

ConverterOptions gConverterOptions;

void consoleWrite(std::FILE* stream, const QuorString& text) {
    std::string bytes = text.toUtf8();
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    // Progress and errors must appear in order even when both streams go to
    // one terminal or one file.
    std::fflush(stream);
}
