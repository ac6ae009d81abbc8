// Picture and icon loaders of DuiDraw.h.
#include "DuiDraw.h"

#include "DuiLoadBudget.h"
#include "DuiMemoryStream.h"
#include "DuiPictureSize.h"

#include <shellapi.h>

#include <vector>

namespace {

HINSTANCE g_hResourceModule = nullptr;  // not owned

// Background transparent pixels are blended onto when a picture becomes a GDI bitmap.
const Gdiplus::ARGB kBitmapBackground = 0xFF000000;

// Walks the bytes and copies into the stream what the walk accepted: the bytes themselves, or
// the file it rebuilt of the parts kept. Only such a stream ever reaches a decoder.
BOOL AcceptPictureBytes(const BYTE* pBytes, SIZE_T nSize, LPCTSTR lpszName, CDuiMemoryStream& stream,
                        ULONGLONG* pullDecodedBytes = nullptr)
{
    DuiPictureWalk walk;
    if (!IsPictureAllowed(pBytes, nSize, lpszName, walk)) return FALSE;
    if (pullDecodedBytes != nullptr) *pullDecodedBytes = walk.ullDecodedBytes;
    if (!walk.rebuilt.empty()) return stream.CopyBytes(walk.rebuilt.data(), static_cast<DWORD>(walk.rebuilt.size()));
    return stream.CopyBytes(pBytes, static_cast<DWORD>(nSize));
}

// Copies a resource's bytes into a stream. Resource memory lives as long as its module, but
// GDI+ may read the stream after that, so the bytes are copied.
BOOL ReadResource(UINT nID, LPCTSTR lpszType, CDuiMemoryStream& stream)
{
    CString strName;
    strName.Format(L"resource %u", nID);
    if (!lpszType)
        return FALSE;
    HMODULE hModule = GetDrawResourceModule();
    HRSRC hInfo = FindResource(hModule, MAKEINTRESOURCE(nID), lpszType);
    if (!hInfo)
        return FALSE;
    DWORD dwSize = SizeofResource(hModule, hInfo);
    HGLOBAL hData = LoadResource(hModule, hInfo);
    const BYTE* pData = hData ? static_cast<const BYTE*>(LockResource(hData)) : nullptr;
    return pData && AcceptPictureBytes(pData, dwSize, strName, stream);
}

// The checks of a stream read from a file: its bytes are walked in place, and replaced by the
// walk's rebuilt bytes when it left parts out.
BOOL StreamSizeAllowed(CDuiMemoryStream& stream, LPCTSTR lpszName, ULONGLONG* pullDecodedBytes)
{
    BOOL bAllowed = FALSE;
    DuiPictureWalk walk;
    stream.VisitBytes([&](const BYTE* pBytes, SIZE_T nSize) {
        bAllowed = IsPictureAllowed(pBytes, nSize, lpszName, walk);
        return TRUE;
    });
    if (pullDecodedBytes != nullptr) *pullDecodedBytes = walk.ullDecodedBytes;
    return bAllowed && (walk.rebuilt.empty() || stream.CopyBytes(walk.rebuilt.data(), static_cast<DWORD>(walk.rebuilt.size())));
}

// A picture file is read whole before its header is checked, so its length is checked first: a
// file of gigabytes would be read into memory, and accepted when it begins as a picture.
BOOL ReadPictureFile(LPCTSTR lpszFile, CDuiMemoryStream& stream)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (lpszFile == nullptr || !::GetFileAttributesExW(lpszFile, GetFileExInfoStandard, &data)) return FALSE;
    const ULONGLONG ullLength = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return IsPictureFileSizeAllowed(ullLength, lpszFile) && stream.ReadFile(lpszFile, kDuiMaxPictureFileBytes);
}

BOOL DecodeImage(const CDuiMemoryStream& stream, BOOL bUseEcm, Gdiplus::Image*& pImage)
{
    // The image takes its own reference to the stream; ours goes with the caller's object.
    Gdiplus::Image* pNew = Gdiplus::Image::FromStream(stream.GetStream(), bUseEcm);
    if (!pNew)
        return FALSE;
    // GDI+ makes an image object even of bytes that are no picture; such an object can only
    // mislead its user (a zero size, draws that fail), so it is no image at all.
    if (pNew->GetLastStatus() != Gdiplus::Ok || pNew->GetWidth() == 0 || pNew->GetHeight() == 0) {
        delete pNew;
        return FALSE;
    }
    pImage = pNew;
    return TRUE;
}

BOOL AttachDecodedBitmap(Gdiplus::Bitmap& decoded, CBitmap& bitmap, CSize& size)
{
    if (decoded.GetLastStatus() != Gdiplus::Ok)
        return FALSE;
    HBITMAP hBitmap = nullptr;
    if (decoded.GetHBITMAP(Gdiplus::Color(kBitmapBackground), &hBitmap) != Gdiplus::Ok || !hBitmap)
        return FALSE;
    BITMAP info = {};
    if (!::GetObject(hBitmap, sizeof(info), &info)) {
        ::DeleteObject(hBitmap);
        return FALSE;
    }
    // The handle held before is deleted rather than orphaned: nobody else knows it any more.
    bitmap.DeleteObject();
    bitmap.Attach(hBitmap);
    size = CSize(info.bmWidth, info.bmHeight);
    return TRUE;
}

BOOL DecodeBitmap(const CDuiMemoryStream& stream, CBitmap& bitmap, CSize& size)
{
    Gdiplus::Bitmap decoded(stream.GetStream(), FALSE);
    return AttachDecodedBitmap(decoded, bitmap, size);
}

}  // namespace

void SetDrawResourceModule(HINSTANCE hInstance)
{
    g_hResourceModule = hInstance;
}

HINSTANCE GetDrawResourceModule()
{
    return g_hResourceModule ? g_hResourceModule : ::GetModuleHandle(nullptr);
}

BOOL LoadImageFromResource(UINT nID, LPCTSTR lpszType, BOOL bUseEcm, Gdiplus::Image*& pImage)
{
    pImage = nullptr;
    CDuiMemoryStream stream;
    return ReadResource(nID, lpszType, stream) && DecodeImage(stream, bUseEcm, pImage);
}

BOOL LoadImageFromFile(LPCTSTR lpszFile, BOOL bUseEcm, Gdiplus::Image*& pImage, ULONGLONG* pullDecodedBytes)
{
    pImage = nullptr;
    CDuiMemoryStream stream;
    return ReadPictureFile(lpszFile, stream) && StreamSizeAllowed(stream, lpszFile, pullDecodedBytes) &&
           DecodeImage(stream, bUseEcm, pImage);
}

BOOL LoadImageFromMemory(const BYTE* pBytes, DWORD dwSize, BOOL bUseEcm, Gdiplus::Image*& pImage, LPCTSTR lpszName,
                         ULONGLONG* pullDecodedBytes)
{
    pImage = nullptr;
    CDuiMemoryStream stream;
    return AcceptPictureBytes(pBytes, dwSize, lpszName, stream, pullDecodedBytes) && DecodeImage(stream, bUseEcm, pImage);
}

BOOL LoadBitmapFromResource(UINT nID, CBitmap& bitmap, CSize& size, LPCTSTR lpszType)
{
    CDuiMemoryStream stream;
    return ReadResource(nID, lpszType, stream) && DecodeBitmap(stream, bitmap, size);
}

BOOL LoadBitmapFromFile(LPCTSTR lpszFile, CBitmap& bitmap, CSize& size, ULONGLONG* pullDecodedBytes)
{
    // Read into memory first, so the picture is walked before GDI+ decodes anything.
    CDuiMemoryStream stream;
    return ReadPictureFile(lpszFile, stream) && StreamSizeAllowed(stream, lpszFile, pullDecodedBytes) &&
           DecodeBitmap(stream, bitmap, size);
}

BOOL LoadBitmapFromMemory(const BYTE* pBytes, DWORD dwSize, CBitmap& bitmap, CSize& size, LPCTSTR lpszName,
                          ULONGLONG* pullDecodedBytes)
{
    CDuiMemoryStream stream;
    return AcceptPictureBytes(pBytes, dwSize, lpszName, stream, pullDecodedBytes) && DecodeBitmap(stream, bitmap, size);
}

BOOL LoadIconFromResource(UINT nID, HICON& hIcon)
{
    HICON hLoaded = ::LoadIcon(GetDrawResourceModule(), MAKEINTRESOURCE(nID));
    if (!hLoaded)
        return FALSE;
    hIcon = hLoaded;
    return TRUE;
}

BOOL LoadIconFromMemory(const BYTE* pBytes, DWORD dwSize, HICON& hIcon, LPCTSTR lpszName)
{
    CDuiMemoryStream stream;
    if (!AcceptPictureBytes(pBytes, dwSize, lpszName, stream))
        return FALSE;
    Gdiplus::Bitmap decoded(stream.GetStream(), FALSE);
    HICON hNew = nullptr;
    if (decoded.GetLastStatus() != Gdiplus::Ok || decoded.GetHICON(&hNew) != Gdiplus::Ok || !hNew)
        return FALSE;
    hIcon = hNew;
    return TRUE;
}

BOOL GetFileIcon(LPCTSTR lpszFile, HICON& hIcon)
{
    if (!lpszFile)
        return FALSE;
    // The call may write the icon source's path back, so it gets a writable buffer of at least
    // MAX_PATH characters, longer when the path is.
    size_t nLength = wcslen(lpszFile);
    std::vector<WCHAR> path((std::max)(nLength + 1, static_cast<size_t>(MAX_PATH)), L'\0');
    wmemcpy(path.data(), lpszFile, nLength);
    WORD wIndex = 0;
    HICON hFound = ::ExtractAssociatedIcon(GetDrawResourceModule(), path.data(), &wIndex);
    if (!hFound)
        return FALSE;
    hIcon = hFound;
    return TRUE;
}

BOOL GetBitmapSize(CBitmap& bitmap, CSize& size)
{
    BITMAP info = {};
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&info))
        return FALSE;
    size = CSize(info.bmWidth, info.bmHeight);
    return TRUE;
}

HBITMAP CreateDIBSection32(const CRect& rect)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = rect.Width();
    info.bmiHeader.biHeight = rect.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
}
