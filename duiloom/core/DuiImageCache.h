// Pictures decoded from skin files, kept so that the next load of the same file is a copy of
// pixels instead of a read and a decode: a page that makes a hundred buttons with one picture
// decodes it once. A load hands out either an image of its own, which its holder deletes, or
// (SharedOf) the kept picture itself, which its holders only read. A file is known by its path and a stamp of its state (size and time of the last
// write), so a file changed on disk is decoded anew; a package entry by its name and the
// address of the block the package table holds it in: the cache is cleared whenever the
// package closes or its files are freed, and an entry the table let go of and read again meanwhile
// gets another block, and so another stamp.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

class CDuiImageCache {
public:
    // A new copy of the picture kept, or held (see SharedOf), for strKey, stamp and bUseEcm;
    // null when there is none.
    Gdiplus::Image* CopyOf(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm);
    // The picture kept for strKey, stamp and bUseEcm itself, shared with every holder; null
    // when none is kept. Nobody draws into it or changes its frame: it is read-only. A
    // picture only held (see Share) is found while someone holds it, and is kept from then on.
    std::shared_ptr<Gdiplus::Image> SharedOf(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm);
    // TRUE from the second load of a picture on: a picture loaded once (most of a skin) is not
    // worth the copy that keeping it costs.
    BOOL SeenBefore(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm);
    // Keeps a copy of a picture just decoded. Animations and metafiles are not kept: a copy
    // would lose their frames. The oldest pictures go when the cache grows past its budget.
    void Keep(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm, Gdiplus::Image& decoded);
    // Shares a still picture just decoded, without copying it: whoever asks for the same file
    // while someone holds it gets it too (SharedOf), however large it is. From its second load
    // on it is also kept, as Keep keeps a copy, unless it is too large to keep; before, it goes
    // with its last holder. What comes back is it, or a
    // picture of its own when it cannot be shared (an animation keeps its frames to itself).
    std::shared_ptr<Gdiplus::Image> Share(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm,
                                          std::unique_ptr<Gdiplus::Image> pDecoded);
    // Lets go of every kept picture: before GDI+ shuts down, and when the package goes. A
    // picture still shared goes with its last holder. What is still kept at the end of the
    // process is left to it: GDI+ may be gone by then.
    void Clear();

private:
    struct Entry {
        CString strKey;
        ULONGLONG ullStamp;
        BOOL bUseEcm;
        std::shared_ptr<Gdiplus::Image> pImage;
        SIZE_T nBytes;
    };
    struct HeldEntry {
        CString strKey;
        ULONGLONG ullStamp;
        BOOL bUseEcm;
        std::weak_ptr<Gdiplus::Image> pImage;
    };
    static Gdiplus::Image* CopyPicture(Gdiplus::Image& source);
    static BOOL IsShareable(Gdiplus::Image& decoded, SIZE_T& nBytes);
    static BOOL IsKeepable(Gdiplus::Image& decoded, SIZE_T& nBytes);
    std::shared_ptr<Gdiplus::Image> FindLocked(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm);
    std::shared_ptr<Gdiplus::Image> SharedOfLocked(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm);
    std::list<HeldEntry>::iterator FindHeldLocked(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm);
    void InsertLocked(const CString& strKey, ULONGLONG ullStamp, BOOL bUseEcm, std::shared_ptr<Gdiplus::Image> pKept,
                      SIZE_T nBytes);

    std::mutex m_lock;
    std::list<Entry> m_entries;  // most recently used first
    std::list<HeldEntry> m_held;  // shared pictures not kept, known while someone holds them
    std::unordered_set<std::wstring> m_seen;  // pictures loaded once and not kept
    SIZE_T m_nBytes = 0;
};

// The framework's one cache of skin pictures.
CDuiImageCache& SkinImageCache();
