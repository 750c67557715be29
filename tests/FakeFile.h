// The fake file, for the tests that include it from here.
#pragma once

#include "tests/support/FakeFile.h"
