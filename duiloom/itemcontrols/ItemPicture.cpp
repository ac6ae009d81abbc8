#include "ItemPicture.h"

#include "DuiSystem.h"

void ItemPicture::Load(const CString& strFile, BOOL bUseEcm)
{
    Forget();
    DuiSystem* pSystem = DuiSystem::HasInstance() ? DuiSystem::GetInstance() : nullptr;
    Gdiplus::Image* pLoaded = nullptr;
    if (pSystem == nullptr || !pSystem->LoadImageFile(strFile, bUseEcm, pLoaded) || pLoaded == nullptr) return;
    pImage = pLoaded;
    nWidth = static_cast<int>(pLoaded->GetWidth());
    nHeight = static_cast<int>(pLoaded->GetHeight());
}

void ItemPicture::Release()
{
    delete pImage;
    Forget();
}

void ItemPicture::Forget()
{
    pImage = nullptr;
    nWidth = 0;
    nHeight = 0;
}
