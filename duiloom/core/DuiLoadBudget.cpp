#include "DuiLoadBudget.h"

#include <atomic>

#include "DuiSystem.h"

struct CDuiLoadBudget::Load {
    long long llElements = 0;
    long long llFiles = 0;
    long long llTextChars = 0;
    long long llPictureBytes = 0;
    CString strFile;  // the file whose elements load now
    BOOL bSpent = FALSE;
    BOOL bLogged = FALSE;  // one line per load: a log of a line per skipped element is a fault of its own
};

namespace {


// Loading runs on the thread that builds the window; each thread has its own load.
thread_local CDuiLoadBudget::Load* t_pLoad = nullptr;

std::atomic<long long> g_llScannedChars{0};

}  // namespace

CDuiLoadBudget::CDuiLoadBudget(const CString& strFile) : m_pLoad(t_pLoad), m_bOwner(FALSE), m_bAllowed(TRUE)
{
    if (m_pLoad == nullptr) {
        m_pLoad = new Load;
        m_bOwner = TRUE;
        t_pLoad = m_pLoad;
    }
    m_strPreviousFile = m_pLoad->strFile;
    m_pLoad->strFile = strFile;
    m_bAllowed = Charge(m_pLoad->llFiles, 1, kDuiMaxLoadFiles, L"files", strFile);
}

CDuiLoadBudget::~CDuiLoadBudget()
{
    m_pLoad->strFile = m_strPreviousFile;
    if (m_bOwner) {
        t_pLoad = nullptr;
        delete m_pLoad;
    }
}

BOOL CDuiLoadBudget::ChargeElement()
{
    return t_pLoad == nullptr || Charge(t_pLoad->llElements, 1, kDuiMaxLoadElements, L"elements", t_pLoad->strFile);
}

BOOL CDuiLoadBudget::ChargeText(int nChars)
{
    return t_pLoad == nullptr ||
           Charge(t_pLoad->llTextChars, nChars, kDuiMaxLoadTextChars, L"characters of expanded text", t_pLoad->strFile);
}

BOOL CDuiLoadBudget::ChargePictureBytes(ULONGLONG ullBytes, const CString& strFile)
{
    if (t_pLoad == nullptr) return TRUE;
    const long long llBytes = ullBytes > static_cast<ULONGLONG>(kDuiMaxLoadPictureBytes) ? kDuiMaxLoadPictureBytes + 1
                                                                                         : static_cast<long long>(ullBytes);
    return Charge(t_pLoad->llPictureBytes, llBytes, kDuiMaxLoadPictureBytes, L"bytes of decoded pictures", strFile);
}

BOOL CDuiLoadBudget::IsSpent() { return t_pLoad != nullptr && t_pLoad->bSpent; }

BOOL CDuiLoadBudget::Charge(long long& llUsed, long long llAmount, long long llBound, LPCWSTR lpszWhat,
                            const CString& strFile)
{
    // Once one bound is passed the whole rest of the load is skipped, whatever it would cost.
    if (t_pLoad->bSpent) return FALSE;
    if (llUsed + llAmount > llBound) {
        t_pLoad->bSpent = TRUE;
        if (!t_pLoad->bLogged) {
            t_pLoad->bLogged = TRUE;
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
    if (t_pLoad != nullptr && t_pLoad->bLogged) return;
    if (t_pLoad != nullptr) t_pLoad->bLogged = TRUE;
    DuiSystem::WriteLog(DuiSystem::LOG_LEVEL_ERROR, L"Load xml file %s failed, at most %d %s, the rest is cut",
                        t_pLoad != nullptr ? t_pLoad->strFile.GetString() : L"(no file)", nBound, lpszWhat);
}

long long CDuiLoadBudget::GetScannedChars() { return g_llScannedChars.load(); }

void CDuiLoadBudget::CountScanned(long long llChars) { g_llScannedChars += llChars; }
