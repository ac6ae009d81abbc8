// DuiInstanceMessage: the record a second start of the program leaves in shared memory for the
// running instance, announced by the registered message "##DUILOOM_APPLICATION##".
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// Fixed layout shared between processes (and between 32- and 64-bit builds): little-endian,
// 20,884 bytes, every byte not written is zero.
struct DuiInstanceMessage {
    wchar_t wszKey[128];  // the sender's "appMutex" value
    int32_t nControlID;  // 100
    wchar_t wszControlName[64];  // empty
    uint32_t uMsg;
    uint32_t wParam;  // the application id, also the broadcast's wParam
    int32_t lParam;
    wchar_t wszText[10240];  // the sender's program path
    uint32_t uReserved;
};

static_assert(sizeof(wchar_t) == 2, "the record holds UTF-16 text");
static_assert(offsetof(DuiInstanceMessage, nControlID) == 256, "shared layout");
static_assert(offsetof(DuiInstanceMessage, wszControlName) == 260, "shared layout");
static_assert(offsetof(DuiInstanceMessage, uMsg) == 388, "shared layout");
static_assert(offsetof(DuiInstanceMessage, wParam) == 392, "shared layout");
static_assert(offsetof(DuiInstanceMessage, lParam) == 396, "shared layout");
static_assert(offsetof(DuiInstanceMessage, wszText) == 400, "shared layout");
static_assert(sizeof(DuiInstanceMessage) == 20884, "shared layout");

// The page-file mapping that carries the record; only its first record is used.
constexpr wchar_t DUI_INSTANCE_MAPPING_NAME[] = L"DF034858-1608-4147-0604-4A0CD86F6C9F";
constexpr DWORD DUI_INSTANCE_MAPPING_SIZE = 41768;
constexpr wchar_t DUI_INSTANCE_MESSAGE_NAME[] = L"##DUILOOM_APPLICATION##";
