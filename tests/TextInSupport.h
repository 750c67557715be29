// Helpers for tests that convert text to RBF with the real writer and look
// at the tree that the RBF file holds.
#pragma once

#include <string>
#include <string_view>

#include "textin/ConvertTextToRbf.h"

// Converts `text` to RBF with `settings`. Returns the RBF bytes (and the
// statistics); a QuorException* passes up.
std::string textToRbf(std::string_view text, const RbfWriteSettings& settings = {}, RbfStatistics* stats = nullptr);

// Loads `rbf` and dumps its tree (tests/TreeDump.h), in file order unless
// `sorted`.
std::string describeRbf(const std::string& rbf, bool sorted = false);

// describeRbf(textToRbf(text)), or "error: " and the message when the
// conversion throws.
std::string describeText(std::string_view text);
