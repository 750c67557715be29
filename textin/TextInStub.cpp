/*
 * Defines a global convertTextToRbf() with an empty body, which touches neither file.
 */
#include "textin/ConvertTextToRbf.h"

void convertTextToRbf(IFile*, IFile*) {}
