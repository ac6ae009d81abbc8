// Owning wrappers for the kernel, module, icon and shell handles the program holds: each
// releases its handle once, when it goes out of scope, so no caller closes one by hand. A null
// handle is never released. (Files opened with CreateFile answer INVALID_HANDLE_VALUE on
// failure, not null: check before wrapping.)
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <type_traits>

namespace vx {

// Calls the release function of a handle type, whatever its calling convention and answer.
template <auto pfnRelease>
struct HandleReleaser {
    template <typename Handle>
    void operator()(Handle hHandle) const
    {
        pfnRelease(hHandle);
    }
};

template <typename Handle, auto pfnRelease>
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<Handle>, HandleReleaser<pfnRelease>>;

// Events, mappings, processes, threads.
using KernelHandle = OwnedHandle<HANDLE, &::CloseHandle>;
// A view of a file mapping.
using MappedView = OwnedHandle<void*, &::UnmapViewOfFile>;
// A library the program loaded itself.
using ModuleHandle = OwnedHandle<HMODULE, &::FreeLibrary>;
// An icon the program made (never one the system shares, such as LoadIcon's).
using IconHandle = OwnedHandle<HICON, &::DestroyIcon>;
// The files dropped on a window, whichever way the drop is handled.
using DropHandle = OwnedHandle<HDROP, &::DragFinish>;

}  // namespace vx
