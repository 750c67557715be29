#include "tool/ConverterOptions.h"

ConverterOptions gConverterOptions;
