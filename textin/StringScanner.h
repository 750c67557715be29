#pragma once

struct TextAttributeReader;

// Reads a string value whose opening quote has been consumed, up to the next
// double quote, and hands its bytes to the builder unchanged: there are no
// escapes. Leaves the reader expecting a terminator.
void scanString(TextAttributeReader& reader);
