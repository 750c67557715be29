// How the text writer lays out a tree.
#pragma once

#include <cstdint>

#include "convert/TreePieces.h"

namespace halvane {

class UcsFile;

struct TextWriterSettings {
    uint8_t separator = '|';                  // the indent guide's character
    bool sortValues = true;                   // each table's entries by key text; else file order
    UcsFile* ucsFile = nullptr;               // not owned; integers it names get a comment
    int32_t ucsThreshold = 100;               // only integers from here up are looked up
    bool exactFloats = false;                 // shortest text that reads back to the same bits
    uint32_t threads = 1;                     // threads writing one file; the bytes are the same for any count
    uint32_t splitMinItems = kSplitMinItems;  // smaller files are written by one thread (tests lower it)
};

}  // namespace halvane
