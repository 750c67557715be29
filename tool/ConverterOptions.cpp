#include "tool/ConverterOptions.h"

namespace halvane {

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

ToRbfSettings toRbfSettings(const ConverterOptions& options) {
    ToRbfSettings settings;
    settings.cacheData = options.cacheData;
    settings.layout = options.layout;
    settings.exactFloats = options.exactFloats;
    settings.escapeQuotedControls = options.errorsToTerminal;
    return settings;
}

}  // namespace halvane
