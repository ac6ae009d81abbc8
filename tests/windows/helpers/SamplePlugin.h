// The object the sample UI plug-in hands out: it tells the test which type it was made for and
// how the host called "CreateObject".
#pragma once

#include <windows.h>

struct SamplePluginObject {
    DWORD dwMagic;  // kSamplePluginMagic
    wchar_t szType[64];  // the object type the host asked for
    int nResultOnEntry;  // the value the host's int held when CreateObject was called
    int nReserved;  // the third argument
};

constexpr DWORD kSamplePluginMagic = 0x56585047;  // "GPXV"
constexpr wchar_t kSamplePluginType[] = L"IDuiPluginPanel";
