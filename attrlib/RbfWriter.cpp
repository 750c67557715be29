#include "attrlib/RbfWriter.h"
