#include "CallingConvention.h"

namespace VxTest {

#if defined(__i386__)

std::size_t CalleePoppedBytes(const void* pfn, const std::uintptr_t* args, std::size_t count)
{
    // esi keeps the stack pointer from before the arguments and edi the one right before the
    // call: both survive any convention, so the stack is put back whatever the callee did.
    std::size_t popped;
    asm volatile(
        "movl %%esp, %%esi\n\t"
        "1:\n\t"
        "testl %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "pushl -4(%%edx,%%ecx,4)\n\t"
        "decl %%ecx\n\t"
        "jmp 1b\n\t"
        "2:\n\t"
        "movl %%esp, %%edi\n\t"
        "call *%%ebx\n\t"
        "movl %%esp, %%eax\n\t"
        "subl %%edi, %%eax\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(popped), "+c"(count), "+d"(args)
        : "b"(pfn)
        : "esi", "edi", "memory", "cc");
    return popped;
}

#else

std::size_t CalleePoppedBytes(const void* pfn, const std::uintptr_t* args, std::size_t count)
{
    // One convention: the first four arguments travel in registers, the caller owns the stack.
    using Fn = std::uintptr_t (*)(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t);
    std::uintptr_t a[4] = {};
    for (std::size_t i = 0; i < count && i < 4; ++i) a[i] = args[i];
    reinterpret_cast<Fn>(const_cast<void*>(pfn))(a[0], a[1], a[2], a[3]);
    return 0;
}

#endif

}  // namespace VxTest
