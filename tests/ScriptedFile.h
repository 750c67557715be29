// The fake file under the name that the input tests use.
#pragma once

#include "tests/support/FakeFile.h"

using ScriptedFile = FakeFile;
