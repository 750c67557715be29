#include "tool/ConverterOptions.h"

ConverterOptions gConverterOptions;

TextWriterSettings textWriterSettings(const ConverterOptions& options) {
    TextWriterSettings settings;
    settings.separator = options.separator;
    settings.sortValues = options.sortValues;
    settings.ucsFile = options.ucsFile;
    settings.ucsThreshold = options.ucsThreshold;
    settings.exactFloats = options.exactFloats;
    return settings;
}

RbfWriteSettings rbfWriteSettings(const ConverterOptions& options) {
    RbfWriteSettings settings;
    settings.cacheData = options.cacheData;
    settings.altLayout = options.altLayout;
    settings.exactFloats = options.exactFloats;
    settings.escapeQuotedControls = options.errorsToTerminal;
    return settings;
}
