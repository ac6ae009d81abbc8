/*
 * Loads, frees or drops a row picture, keeping its pointer, shared holder and size in step.
 */
#include "ItemPicture.h"


void ItemPicture::Load(const CString& strFile, BOOL bUseEcm)
{
    Forget();
    pHolder = LoadSharedSkinImageFile(strFile, bUseEcm);
    if (pHolder == nullptr) return;
    pImage = pHolder.get();
    nWidth = static_cast<int>(pImage->GetWidth());
    nHeight = static_cast<int>(pImage->GetHeight());
}

void ItemPicture::Release()
{
    // With a holder, the image goes with its last sharer, so deleting it here would free it twice.
    if (pHolder == nullptr) delete pImage;
    Forget();
}

void ItemPicture::Forget()
{
    pImage = nullptr;
    pHolder.reset();
    nWidth = 0;
    nHeight = 0;
}
