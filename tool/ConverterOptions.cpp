#include "tool/ConverterOptions.h"

ConverterOptions gConverterOptions;

TextWriterSettings textWriterSettings(const ConverterOptions& options) {
    TextWriterSettings settings;
    settings.separator = options.separator;
    settings.sortValues = options.sortValues;
    settings.ucsFile = options.ucsFile;
    settings.ucsThreshold = options.ucsThreshold;
    return settings;
}

RbfWriteSettings rbfWriteSettings(const ConverterOptions& options) {
    return RbfWriteSettings{options.cacheData, options.altLayout};
}
