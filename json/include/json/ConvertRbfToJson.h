// RBF to JSON: loads `input` as RBF and writes its tree as JSON to `output`
// (docs/json.md). Neither file is owned. Load errors arrive wrapped in
// "Cannot load input RBF"; an entry of a type JSON cannot hold is refused,
// naming its key path. Nothing here prints and nothing is shared between
// calls, so conversions may run on several threads at once.
#pragma once

#include <cstdint>

#include "convert/TreePieces.h"
#include "halvane/IFile.h"

namespace halvane {

struct JsonWriterSettings {
    bool sortValues = true;                   // each object's members by key bytes; else file order
    uint32_t threads = 1;                     // threads writing one file; the bytes are the same for any count
    uint32_t splitMinItems = kSplitMinItems;  // smaller files are written by one thread (tests lower it)
};

void convertRbfToJson(IFile* input, IFile* output, const JsonWriterSettings& settings = {});

}  // namespace halvane
