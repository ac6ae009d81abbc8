// Pictures decoded from skin files, kept so that the next load of the same file is a copy of
// pixels instead of a read and a decode: a page that makes a hundred buttons with one picture
// decodes it once. Every load still hands out an image of its own, which its holder deletes as
// before. A file is known by its path and a stamp of its state (size and time of the last
// write), so a file changed on disk is decoded anew; a package entry by its name and its bytes,
// which live until the package is closed, when the cache is cleared.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <list>
#include <mutex>
#include <string>
#include <unordered_set>

class CDuiImageCache {
public:
    // A new copy of the picture kept for strKey, stamp and bUseEcm; null when none is kept.
    Gdiplus::Image* CopyOf(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm);
    // TRUE from the second load of a picture on: a picture loaded once (most of a skin) is not
    // worth the copy that keeping it costs.
    BOOL SeenBefore(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm);
    // Keeps a copy of a picture just decoded. Animations and metafiles are not kept: a copy
    // would lose their frames. The oldest pictures go when the cache grows past its budget.
    void Keep(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm, Gdiplus::Image& decoded);
    // Deletes every kept picture: before GDI+ shuts down, and when the package goes. What is
    // still kept at the end of the process is left to it: GDI+ may be gone by then.
    void Clear();

private:
    struct Entry {
        CString strKey;
        ULONGLONG ullStamp;
        BOOL bUseEcm;
        Gdiplus::Image* pImage;  // owned
        SIZE_T nBytes;
    };
    static Gdiplus::Image* CopyPicture(Gdiplus::Image& source);

    std::mutex m_lock;
    std::list<Entry> m_entries;  // most recently used first
    std::unordered_set<std::wstring> m_seen;  // pictures loaded once and not kept
    SIZE_T m_nBytes = 0;
};

// The framework's one cache of skin pictures.
CDuiImageCache& SkinImageCache();
