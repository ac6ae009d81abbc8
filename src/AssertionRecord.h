// What the crash handler records about an invalid runtime parameter or a pure virtual call.
// Written into dumps and read by crash servers, so its layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)
struct AssertionRecord {
    wchar_t expression[128];
    wchar_t function[128];
    wchar_t file[128];
    uint32_t line;
    uint32_t type;  // 1 invalid parameter, 2 pure virtual call
};
#pragma pack(pop)
static_assert(sizeof(AssertionRecord) == 776, "AssertionRecord layout");
static_assert(offsetof(AssertionRecord, line) == 768, "AssertionRecord layout");

enum { kAssertionInvalidParameter = 1, kAssertionPureCall = 2 };

// Client information a crash server may read at registration.
struct CustomClientInfo {
    const void* entries;
    uint32_t count;
};
