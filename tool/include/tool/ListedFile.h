// The steps for one listed file, the same whether the files are converted
// one at a time or on several threads.
#pragma once

#include <cstdint>

#include "halvane/QuorException.h"
#include "halvane/QuorString.h"
#include "tool/ConverterOptions.h"

namespace halvane {

struct ListTally {
    int64_t converted = 0;
    int64_t failed = 0;
};

// Echoes a listed name, as each file's messages start.
void echoListedName(const QuorString& name, const ConverterOptions& options);

// Echoes the name, then converts the file to its derived output name as one
// file at a time does, counting the outcome. When keeping going, a failed
// conversion is reported here; otherwise its QuorException* passes up.
void convertListedFile(const QuorString& name, const ConverterOptions& options, ListTally& tally);

// Counts a conversion that failed with `e` (owned): reported when keeping
// going; otherwise thrown on.
void failListedFile(QuorException* e, const ConverterOptions& options, ListTally& tally);

}  // namespace halvane
