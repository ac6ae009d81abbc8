#include "LoadedImage.h"

#include "DuiDraw.h"
#include "DuiObject.h"
#include "DuiSystem.h"

namespace {

DuiSystem* Framework() { return DuiSystem::HasInstance() ? DuiSystem::GetInstance() : nullptr; }

}  // namespace

CLoadedImage::~CLoadedImage() = default;

CLoadedImage::CLoadedImage(CLoadedImage&&) noexcept = default;

CLoadedImage& CLoadedImage::operator=(CLoadedImage&&) noexcept = default;

void CLoadedImage::Reset()
{
    m_pImage.reset();
    m_size = CSize(0, 0);
}

BOOL CLoadedImage::Accept(Gdiplus::Image* pImage)
{
    // The loaders hand out an image object with an error status for bytes that are no picture.
    if (pImage != nullptr && (pImage->GetLastStatus() != Gdiplus::Ok || pImage->GetWidth() == 0)) {
        delete pImage;
        pImage = nullptr;
    }
    m_pImage.reset(pImage);
    m_size = pImage != nullptr ? CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()))
                               : CSize(0, 0);
    return pImage != nullptr ? TRUE : FALSE;
}

BOOL CLoadedImage::LoadFile(const CString& strFile, BOOL bUseEcm)
{
    Reset();
    DuiSystem* pSystem = Framework();
    Gdiplus::Image* pImage = nullptr;
    if (pSystem == nullptr || !pSystem->LoadImageFile(strFile, bUseEcm, pImage)) pImage = nullptr;
    return Accept(pImage);
}

BOOL CLoadedImage::LoadResource(UINT nResourceID, LPCTSTR lpszType, BOOL bUseEcm)
{
    Reset();
    Gdiplus::Image* pImage = nullptr;
    if (!LoadImageFromResource(nResourceID, lpszType, bUseEcm, pImage)) pImage = nullptr;
    return Accept(pImage);
}

HRESULT CLoadedImage::LoadValue(const CString& strValue, BOOL bUseEcm, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    CString strImage = strValue;
    if (strImage.Left(5) == L"skin:") {
        DuiSystem* pSystem = Framework();
        strImage = pSystem != nullptr ? pSystem->GetSkin(strImage) : CString();
        if (strImage.IsEmpty()) return E_FAIL;
    }
    BOOL bLoaded = FALSE;
    if (strImage.Find(L'.') >= 0) {
        bLoaded = LoadFile(strImage, bUseEcm);
    } else {
        const UINT nResourceID = static_cast<UINT>(DuiStrToInt(strImage));
        bLoaded = LoadResource(nResourceID, L"PNG", bUseEcm) || LoadResource(nResourceID, L"BMP", bUseEcm);
    }
    return bLoaded ? LoadingResult(bLoading) : E_FAIL;
}
