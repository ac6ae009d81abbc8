// How a function really returns from a call, measured on the machine stack. On 32-bit x86 a
// __stdcall (WINAPI) callee removes its own arguments and a __cdecl one leaves them to the
// caller; calling one through a pointer typed as the other shifts the caller's stack pointer
// by the argument size. Optimised 32-bit code addresses its locals through that pointer, so
// such a mismatch corrupts them, at random and only on i686: 64-bit Windows has one
// convention. The check below makes that mismatch a plain test failure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VxTest {

// Bytes the function at `pfn` removed from the stack when called with `args` (each one
// pushed as a pointer-sized value, the first argument last, as both conventions do): on
// i686 zero for __cdecl and 4 per argument for __stdcall. Always zero on x86_64.
std::size_t CalleePoppedBytes(const void* pfn, const std::uintptr_t* args, std::size_t count);

}  // namespace VxTest
