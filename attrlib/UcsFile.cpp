#include "attrlib/UcsFile.h"
