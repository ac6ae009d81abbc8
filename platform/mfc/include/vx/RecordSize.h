// Byte sizes of records shared with other processes and libraries are fixed for
// the 32-bit program; the 64-bit test build has wider pointers and handles.
#pragma once

#if defined(_WIN32) && !defined(_WIN64)
#define VX_RECORD_SIZE_32(type, bytes) \
    static_assert(sizeof(type) == (bytes), #type " must be " #bytes " bytes in the 32-bit program")
#else
#define VX_RECORD_SIZE_32(type, bytes) static_assert(sizeof(type) > 0, #type " is complete")
#endif

// Records without pointers or handles have the same size on both targets.
#define VX_RECORD_SIZE(type, bytes) \
    static_assert(sizeof(type) == (bytes), #type " must be " #bytes " bytes")
