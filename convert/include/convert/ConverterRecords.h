// The error records that the converters built on this library throw for
// faults in the files they read. They name a fixed source, ".\main", and a
// fixed line for each kind of fault, the same in every build, so that
// scripts and people can tell the kinds apart by "file:line".
#pragma once

#include <cstdint>

#include "halvane/IFile.h"
#include "halvane/QuorException.h"
#include "halvane/RbfAttributeFile.h"

namespace halvane {

inline constexpr const char16_t* kConverterSource = u".\\main";

enum eConverterLine : uint32_t {
    eLineRbfLoad = 244,          // "Cannot load input RBF"
    eLineUnbalancedTable = 587,  // a '{' left open at the end of the text
    eLineTextSyntax = 633,       // any other fault in the text
};

// Loads `input` into `file` (sorted or in file order) for a conversion; a
// load error arrives wrapped in the record "Cannot load input RBF".
inline void loadConversionInput(RbfAttributeFile& file, IFile* input, bool sortValues) {
    if (!sortValues) file.setSortValues(false);
    try {
        file.load(input);
    } catch (QuorException* e) {
        throw new QuorException(kConverterSource, eLineRbfLoad, u"Cannot load input RBF", e);
    }
}

}  // namespace halvane
