// Converts one file, in the direction its name (or, for standard input, its
// first bytes) chooses.
#pragma once

#include <memory>

#include "convert/ToRbfSettings.h"
#include "halvane/IFile.h"
#include "halvane/QuorString.h"
#include "tool/ConverterOptions.h"
#include "tool/OutputNames.h"

namespace halvane {

// "-", which names standard input as an input and standard output as an
// output.
bool isStreamName(const QuorString& path);

// Opens the input, then the output (derived from the input's name when
// `outputPath` is empty), converts, and closes the output, reporting any
// error of that close. Returns false, after printing why, when a file cannot
// be opened or the output would overwrite the input (or, in list mode, the
// list). A QuorException* from the conversion passes through; both files are
// released first. With `streams`, "-" names standard input or output (and
// an input "-" without an output writes to standard output); otherwise it
// is a file name like any other.
bool convertFile(const QuorString& inputPath, const QuorString& outputPath, bool streams,
                 const ConverterOptions& options);

// The steps of convertFile, for list mode, which converts on other threads
// and then commits each file's output in list order.

// "Cannot open input file '...'".
void reportInputNotOpened(const QuorString& inputPath);
// Opens `outputName` for writing, or prints why it must not or cannot be
// opened and returns null. `knownAbsent`: the caller knows that no file has
// that name, so it cannot be a file being read.
std::unique_ptr<IFile> openOutput(const QuorString& inputPath, const QuorString& outputName,
                                  const ConverterOptions& options, bool knownAbsent = false);
// "Converting RBF to text..." and the like.
void announceConversion(Direction direction);
// Converts the open input to the output with the options' settings; the
// statistics of a conversion to RBF are stored in `stats`. Prints nothing.
void convertOpened(Direction direction, IFile* input, IFile* output, const ConverterOptions& options,
                   RbfStatistics& stats);
// The statistics of a conversion to RBF, when verbose.
void printStatistics(const RbfStatistics& stats);

}  // namespace halvane
