// The call log of the stand-in RbfWriter (RecordingRbfWriter.cpp).
#pragma once

#include <string>

extern std::string writerCalls;
extern int writersMade;
