#include "attrlib/RbfAttributeFile.h"
