// What the tests of hostile skins share: a package generated into a scratch program folder with
// the framework rooted there and its log switched on, and small helpers to write the skin's XML
// and read what the process spent.
#pragma once

#include <afxwin.h>

#include <psapi.h>

#include <string>
#include <vector>

#include "../core/ScratchFolder.h"
#include "../core/ZipBuilder.h"
#include "DlgBase.h"
#include "DuiLoadBudget.h"
#include "DuiSystem.h"
#include "TestSupport.h"

namespace HostileSkin {

// The 32-bit build runs under user-mode emulation where the machine has no 32-bit support,
// several times slower (GDI+ most of all): its rows make fewer controls, its bounds are wider.
constexpr bool kEmulated = sizeof(void*) == 4;

inline std::string Repeat(const std::string& text, int nCount)
{
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) out += text;
    return out;
}

inline size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A program folder whose "Vexanor.ui" holds the given files besides a resource list that
// switches the framework log on, and the framework object rooted there.
class PackageSkin {
public:
    // `listEntries`: more "res" elements for the resource list.
    explicit PackageSkin(std::vector<VxTest::ZipTestEntry> entries, const std::string& listEntries = "")
    {
        entries.insert(entries.begin(), {"xml/resource.xml", "<?xml version=\"1.0\"?>\n<root>\n"
                                                             "<res type=\"cfg\" name=\"logfile\" value=\"skin.log\"/>\n"
                                                             "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n" +
                                                                 listEntries + "</root>\n"});
        VxTest::WriteWholeFile(root / L"Vexanor.ui", VxTest::BuildZip(entries).bytes);
        ::CreateDirectoryW((root / L"log").c_str(), nullptr);
        DuiSystem::SetRootPath(CString(root.Path().c_str()) + L"\\");
        m_pSystem = new DuiSystem(::GetModuleHandleW(nullptr), 2052, L"Vexanor.ui", 11161, 102, L"");
    }
    ~PackageSkin()
    {
        if (DuiSystem::GetInstance() == m_pSystem) DuiSystem::ReleaseInstance();
        DuiSystem::SetRootPath(L"");
    }
    PackageSkin(const PackageSkin&) = delete;
    PackageSkin& operator=(const PackageSkin&) = delete;

    std::string Log() const { return VxTest::ReadWholeFile(root / L"log\\skin.log"); }
    DuiSystem* operator->() const { return m_pSystem; }

    VxTest::ScratchFolder root;

private:
    DuiSystem* m_pSystem = nullptr;  // owned through DuiSystem::ReleaseInstance
};

// A dialog of 300 x 200 holding `body`.
inline std::string DialogXml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width='300' height='200' crbk='E8EEF4'><base/><body>" + body +
           "</body></dlg>\n";
}

// For tests of the other bounds of a load: its time bound set far off, so that a slow machine
// does not cut a load before the bound under test is reached. The bound comes back after.
class LoadTimeBound {
public:
    explicit LoadTimeBound(DWORD dwMilliseconds) { CDuiLoadBudget::SetTimeBoundForTest(dwMilliseconds); }
    ~LoadTimeBound() { CDuiLoadBudget::SetTimeBoundForTest(0); }
    LoadTimeBound(const LoadTimeBound&) = delete;
    LoadTimeBound& operator=(const LoadTimeBound&) = delete;
};

inline PROCESS_MEMORY_COUNTERS MemoryCounters()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    return counters;
}

inline SIZE_T PeakOfWorkingSet() { return MemoryCounters().PeakWorkingSetSize; }

// What the process holds now beyond `before`, resident or committed, whichever grew more.
inline SIZE_T HeldSince(const PROCESS_MEMORY_COUNTERS& before)
{
    const PROCESS_MEMORY_COUNTERS now = MemoryCounters();
    const SIZE_T nResident = now.WorkingSetSize > before.WorkingSetSize ? now.WorkingSetSize - before.WorkingSetSize : 0;
    const SIZE_T nCommitted = now.PagefileUsage > before.PagefileUsage ? now.PagefileUsage - before.PagefileUsage : 0;
    return nResident > nCommitted ? nResident : nCommitted;
}

// The window still answers: a message through its procedure comes back.
inline bool Answers(const CWnd* pWindow)
{
    DWORD_PTR dwResult = 0;
    return ::SendMessageTimeoutW(pWindow->m_hWnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &dwResult) != 0;
}

// A dialog of `nWidth` x `nHeight` holding `body`.
inline std::string SizedDialogXml(int nWidth, int nHeight, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width='" + std::to_string(nWidth) + "' height='" +
           std::to_string(nHeight) + "' crbk='E8EEF4'><base/><body>" + body + "</body></dlg>\n";
}

}  // namespace HostileSkin
