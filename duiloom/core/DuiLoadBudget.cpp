#include "DuiLoadBudget.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "DuiLogWriter.h"
#include "DuiSystem.h"
#include "DuiTextConvert.h"

struct CDuiLoadBudget::Load {
    long long llElements = 0;
    long long llFiles = 0;
    long long llTextChars = 0;
    long long llPictureBytes = 0;
    CString strFile;  // the file whose elements load now
    BOOL bSpent = FALSE;
    // One line per bound per load: a log of a line per skipped element is a fault of its own,
    // and one bound's line must not hide another's.
    std::vector<CString> vecLoggedBounds;
    long long llScannedChars = 0;
    std::vector<std::pair<CString, int>> vecLineKinds;  // lines of a kind taken in this load
    // Bounds of what the load keeps: past them only the one picture or entry is left out.
    long long llInflatedBytes = 0;
    std::unordered_set<std::wstring> setRefusedPictures;
    long long llLogLines = 0;  // lines of every kind, written or left out
    CDuiLogWriter* pLogWriter = nullptr;  // the writer held open for the load
    ULONGLONG ullDeadline = 0;  // GetTickCount64 by which the load ends
};

namespace {


// Loading runs on the thread that builds the window; each thread has its own load.
thread_local CDuiLoadBudget::Load* t_pLoad = nullptr;

std::atomic<long long> g_llScannedChars{0};
std::atomic<DWORD> g_dwTimeBoundForTest{0};

}  // namespace

CDuiLoadBudget::CDuiLoadBudget(const CString& strFile) : m_pLoad(t_pLoad), m_bOwner(FALSE), m_bAllowed(TRUE)
{
    if (m_pLoad == nullptr) {
        m_pLoad = new Load;
        const DWORD dwTestBound = g_dwTimeBoundForTest.load();
        m_pLoad->ullDeadline = ::GetTickCount64() + (dwTestBound != 0 ? dwTestBound : kDuiMaxLoadMilliseconds);
        m_bOwner = TRUE;
        t_pLoad = m_pLoad;
        // Only a writer that exists: a load after the framework went does not make one.
        m_pLoad->pLogWriter = CDuiLogWriter::GetExisting();
        if (m_pLoad->pLogWriter) m_pLoad->pLogWriter->HoldOpen();
    }
    m_strPreviousFile = m_pLoad->strFile;
    m_strFile = strFile;
    m_pLoad->strFile = strFile;
    m_bAllowed = Charge(m_pLoad->llFiles, 1, kDuiMaxLoadFiles, L"files", strFile);
}

CDuiLoadBudget::~CDuiLoadBudget()
{
    m_pLoad->strFile = m_strPreviousFile;
    if (m_bOwner) {
        t_pLoad = nullptr;  // the summing-up lines are the load's last, outside its quota
        WriteLeftOutLines();
        if (m_pLoad->pLogWriter && m_pLoad->pLogWriter == CDuiLogWriter::GetExisting()) m_pLoad->pLogWriter->ReleaseHold();
        delete m_pLoad;
    }
}

BOOL CDuiLoadBudget::ChargeElement()
{
    return t_pLoad == nullptr || (!IsPastDeadline() && Charge(t_pLoad->llElements, 1, kDuiMaxLoadElements, L"elements", t_pLoad->strFile));
}

DuiXmlNode CDuiLoadBudget::FirstItem(const DuiXmlNode& parent, LPCWSTR lpszName)
{
    const DuiXmlNode item = parent.GetChild(lpszName);
    return item.IsValid() && ChargeElement() ? item : DuiXmlNode();
}

DuiXmlNode CDuiLoadBudget::NextItem(const DuiXmlNode& item, LPCWSTR lpszName)
{
    const DuiXmlNode next = item.GetNextSiblingNamed(lpszName);
    return next.IsValid() && ChargeElement() ? next : DuiXmlNode();
}

BOOL CDuiLoadBudget::ChargeText(int nChars)
{
    if (t_pLoad == nullptr) return TRUE;
    // Text past the bound costs that text only: the other controls of the load still come.
    if (t_pLoad->llTextChars + nChars <= kDuiMaxLoadTextChars) {
        t_pLoad->llTextChars += nChars;
        return TRUE;
    }
    if (FirstLineOfBound(L"characters of text")) {
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR,
                            L"Load xml file %s failed, one load keeps at most %d characters of text, the texts past it are cut",
                            t_pLoad->strFile.GetString(), kDuiMaxLoadTextChars);
    }
    return FALSE;
}

BOOL CDuiLoadBudget::KeepText(CString& strText)
{
    const int nLength = strText.GetLength();
    if (t_pLoad == nullptr || nLength == 0 || ChargeText(nLength)) return TRUE;
    int nLeft = static_cast<int>(std::max(0LL, kDuiMaxLoadTextChars - t_pLoad->llTextChars - 1));
    // Half a surrogate pair is not a character to show.
    nLeft = DuiWholeCharCut(strText, nLeft);
    // A copy, not a truncation: the cut text gives its memory back.
    strText = strText.Left(nLeft) + L'\x2026';
    t_pLoad->llTextChars += nLeft + 1;
    return FALSE;
}

BOOL CDuiLoadBudget::ChargeScanned(long long llChars)
{
    if (t_pLoad == nullptr) return TRUE;
    if (t_pLoad->llScannedChars + llChars <= kDuiMaxLoadScannedChars) {
        t_pLoad->llScannedChars += llChars;
        return TRUE;
    }
    t_pLoad->llScannedChars = kDuiMaxLoadScannedChars;  // spent: the rest expands nothing
    if (FirstLineOfBound(L"characters scanned")) {
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR,
                            L"Load xml file %s failed, one load scans at most %lld characters expanding string references, the texts past it stay as written",
                            t_pLoad->strFile.GetString(), kDuiMaxLoadScannedChars);
    }
    return FALSE;
}

BOOL CDuiLoadBudget::WasPictureRefused(const CString& strKey)
{
    return t_pLoad != nullptr && t_pLoad->setRefusedPictures.count(strKey.GetString()) != 0;
}

void CDuiLoadBudget::NotePictureRefused(const CString& strKey)
{
    if (t_pLoad != nullptr) t_pLoad->setRefusedPictures.insert(strKey.GetString());
}

BOOL CDuiLoadBudget::TakeLogLine(LPCWSTR lpszKind)
{
    if (t_pLoad == nullptr) return TRUE;
    auto& kinds = t_pLoad->vecLineKinds;
    auto it = std::find_if(kinds.begin(), kinds.end(), [lpszKind](const std::pair<CString, int>& kind) {
        return kind.first == lpszKind;
    });
    if (it == kinds.end()) {
        kinds.emplace_back(lpszKind, 1);
        return TRUE;
    }
    return ++it->second <= kDuiMaxLinesOfAKind;
}

BOOL CDuiLoadBudget::ChargeLogLine()
{
    return t_pLoad == nullptr || ++t_pLoad->llLogLines <= kDuiMaxLoadLogLines;
}

void CDuiLoadBudget::WriteLeftOutLines() const
{
    if (m_pLoad->llLogLines > kDuiMaxLoadLogLines) {
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load xml file %s: one load writes at most %d log lines, %I64d more lines of the load left out",
                            m_strFile.GetString(), kDuiMaxLoadLogLines, m_pLoad->llLogLines - kDuiMaxLoadLogLines);
    }
    for (const auto& kind : m_pLoad->vecLineKinds) {
        if (kind.second <= kDuiMaxLinesOfAKind) continue;
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load xml file %s: and %d more lines \"%s\" left out",
                            m_strFile.GetString(), kind.second - kDuiMaxLinesOfAKind, kind.first.GetString());
    }
}

BOOL CDuiLoadBudget::FirstLineOfBound(LPCWSTR lpszWhat)
{
    if (t_pLoad == nullptr) return TRUE;
    auto& bounds = t_pLoad->vecLoggedBounds;
    if (std::find(bounds.begin(), bounds.end(), CString(lpszWhat)) != bounds.end()) return FALSE;
    bounds.emplace_back(lpszWhat);
    return TRUE;
}

BOOL CDuiLoadBudget::ChargePictureBytes(ULONGLONG ullBytes, const CString& strFile)
{
    if (t_pLoad == nullptr) return TRUE;
    return ChargeKept(t_pLoad->llPictureBytes, ullBytes, kDuiMaxLoadPictureBytes,
                      L"bytes of decoded pictures", strFile);
}

BOOL CDuiLoadBudget::HasPictureBytesLeft(ULONGLONG ullBytes, const CString& strFile)
{
    if (t_pLoad == nullptr) return TRUE;
    return ChargeKept(t_pLoad->llPictureBytes, ullBytes, kDuiMaxLoadPictureBytes,
                      L"bytes of decoded pictures", strFile, FALSE);
}

BOOL CDuiLoadBudget::ChargeInflatedBytes(ULONGLONG ullBytes, const CString& strEntry)
{
    if (t_pLoad == nullptr) return TRUE;
    return ChargeKept(t_pLoad->llInflatedBytes, ullBytes, kDuiMaxLoadInflatedBytes,
                      L"bytes of inflated package entries", strEntry);
}

BOOL CDuiLoadBudget::ChargeKept(long long& llUsed, ULONGLONG ullAmount, ULONGLONG ullBound, LPCWSTR lpszWhat,
                                const CString& strFile, BOOL bCharge)
{
    // Only this item is left out: a dialog whose pictures pass the bound still makes its other
    // controls, its close button among them, and a smaller picture that fits still loads.
    if (IsPastDeadline()) return FALSE;
    if (ullAmount <= ullBound && static_cast<ULONGLONG>(llUsed) + ullAmount <= ullBound) {
        if (bCharge) llUsed += static_cast<long long>(ullAmount);
        return TRUE;
    }
    if (FirstLineOfBound(lpszWhat)) {
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load xml file %s failed, one load takes at most %I64u %s, it is left out",
                            strFile.GetString(), ullBound, lpszWhat);
    }
    return FALSE;
}

BOOL CDuiLoadBudget::IsSpent() { return t_pLoad != nullptr && (t_pLoad->bSpent || IsPastDeadline()); }

void CDuiLoadBudget::SetTimeBoundForTest(DWORD dwMilliseconds) { g_dwTimeBoundForTest = dwMilliseconds; }

BOOL CDuiLoadBudget::IsPastDeadline()
{
    if (t_pLoad->bSpent) return TRUE;
    if (::GetTickCount64() < t_pLoad->ullDeadline) return FALSE;
    t_pLoad->bSpent = TRUE;
    if (FirstLineOfBound(L"milliseconds")) {
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load xml file %s failed, one load takes at most %lu milliseconds, the rest is skipped",
                            t_pLoad->strFile.GetString(), static_cast<unsigned long>(kDuiMaxLoadMilliseconds));
    }
    return TRUE;
}

BOOL CDuiLoadBudget::IsLoading() { return t_pLoad != nullptr; }

BOOL CDuiLoadBudget::Charge(long long& llUsed, long long llAmount, long long llBound, LPCWSTR lpszWhat,
                            const CString& strFile)
{
    // Once one bound is passed the whole rest of the load is skipped, whatever it would cost.
    if (IsPastDeadline()) return FALSE;
    if (llUsed + llAmount > llBound) {
        t_pLoad->bSpent = TRUE;
        if (FirstLineOfBound(lpszWhat)) {
            DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load xml file %s failed, one load takes at most %d %s, the rest is skipped",
                                strFile.GetString(), static_cast<int>(llBound), lpszWhat);
        }
        return FALSE;
    }
    llUsed += llAmount;
    return TRUE;
}

void CDuiLoadBudget::NoteItemBound(LPCWSTR lpszWhat, int nBound)
{
    if (!FirstLineOfBound(lpszWhat)) return;
    DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load xml file %s failed, at most %d %s, the rest is cut",
                        t_pLoad != nullptr ? t_pLoad->strFile.GetString() : L"(no file)", nBound, lpszWhat);
}

BOOL CDuiLoadBudget::NoteProcessBound(LPCWSTR lpszWhat, int nBound)
{
    if (t_pLoad == nullptr) return FALSE;
    if (FirstLineOfBound(lpszWhat)) {
        DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load xml file %s failed, the process holds at most %d %s, no more are made",
                            t_pLoad->strFile.GetString(), nBound, lpszWhat);
    }
    return TRUE;
}

long long CDuiLoadBudget::GetScannedChars() { return g_llScannedChars.load(); }

void CDuiLoadBudget::CountScanned(long long llChars) { g_llScannedChars += llChars; }
