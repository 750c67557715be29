// Converts one file, in the direction its extension chooses.
#pragma once

#include <memory>

#include "attrlib/IFile.h"
#include "attrlib/QuorString.h"
#include "textin/ConvertTextToRbf.h"

// Opens the input, then the output (derived from the input's name when
// `outputPath` is empty), converts, and closes the output, reporting any
// error of that close. Returns false, after printing why, when a file cannot
// be opened or the output would overwrite the input (or, in list mode, the
// list). A QuorException* from the conversion passes through; both files are
// released first.
bool convertFile(const QuorString& inputPath, const QuorString& outputPath);

// The steps of convertFile, for list mode, which converts on other threads
// and then commits each file's output in list order.

// "Cannot open input file '...'".
void reportInputNotOpened(const QuorString& inputPath);
// Opens `outputName` for writing, or prints why it must not or cannot be
// opened and returns null.
std::unique_ptr<IFile> openOutput(const QuorString& inputPath, const QuorString& outputName);
// "Converting RBF to text..." or "Converting text to RBF...".
void announceConversion(bool toText);
// Converts the open input to the output with the options' settings; the
// statistics of text to RBF are stored in `stats`. Prints nothing.
void convertOpened(bool toText, IFile* input, IFile* output, RbfStatistics& stats);
// The statistics of text to RBF, when verbose.
void printStatistics(const RbfStatistics& stats);
