/*
 * Defines convertRbfToText with an empty body: neither file is touched.
 */
#include "textout/ConvertRbfToText.h"

void convertRbfToText(IFile*, IFile*) {}
