/*
 * Holds one shared picture together with its size. Every loader clears the old picture, fetches a
 * new one and passes it to Accept, which sets pointer and size together so that the size is 0, 0
 * exactly when there is no picture.
 */
#include "LoadedImage.h"

#include "DuiObject.h"

CLoadedImage::~CLoadedImage() = default;

CLoadedImage::CLoadedImage(CLoadedImage&&) noexcept = default;

CLoadedImage& CLoadedImage::operator=(CLoadedImage&&) noexcept = default;

void CLoadedImage::Reset()
{
    m_pImage.reset();
    m_size = CSize(0, 0);
}

BOOL CLoadedImage::Accept(DuiSharedImage pImage)
{
    m_pImage = std::move(pImage);
    m_size = m_pImage != nullptr
                 ? CSize(static_cast<int>(m_pImage->GetWidth()), static_cast<int>(m_pImage->GetHeight()))
                 : CSize(0, 0);
    return m_pImage != nullptr ? TRUE : FALSE;
}

BOOL CLoadedImage::LoadFile(const CString& strFile, BOOL bUseEcm)
{
    Reset();
    return Accept(LoadSharedSkinImageFile(strFile, bUseEcm));
}

BOOL CLoadedImage::LoadResource(UINT nResourceID, LPCTSTR lpszType, BOOL bUseEcm)
{
    Reset();
    return Accept(LoadSkinImageResource(nResourceID, lpszType, bUseEcm));
}

HRESULT CLoadedImage::LoadValue(const CString& strValue, BOOL bUseEcm, BOOL bLoading)
{
    if (strValue.IsEmpty()) return E_FAIL;
    const CString strImage = ResolveSkinImageName(strValue);
    if (strImage.IsEmpty()) return E_FAIL;
    // Comes after both name checks, so an empty or unresolvable value keeps the old picture, while
    // a failed load loses it.
    Reset();
    return Accept(LoadSharedSkinImageValue(strImage, bUseEcm)) ? LoadingResult(bLoading) : E_FAIL;
}
