// The program's dump callback: tells the user where the dump went, or that none was written.
#pragma once

#include <windows.h>

#include "AssertionRecord.h"

bool OnMinidumpWritten(const wchar_t* dumpFolder, const wchar_t* dumpId, void* context,
                       EXCEPTION_POINTERS* exceptionPointers, AssertionRecord* assertion, bool succeeded);

// The box that shows the notice; tests put their own in its place.
using CrashNoticeBox = int (*)(const wchar_t* text);
void SetCrashNoticeBox(CrashNoticeBox box);
