#include "attrlib/RgdDictionary.h"
