// ItemTextStamps: the pixels of texts an item control drew before, kept so that a rebuild which
// shows a text again blends those pixels instead of laying the text out and rasterizing its
// glyphs anew. A DrawString takes a good part of a millisecond under Wine and a wheel step
// redraws every visible cell, while most cells of the new frame were in the last one.
//
// A stamp is the text drawn with the same font, format, box and brush onto a transparent
// bitmap. GDI+ lays a text out relative to its box, so at whole-pixel box positions the glyphs
// come out the same anywhere; blended with GDI+'s source-over rule the stamp gives the pixels
// DrawString gives on the surface itself.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ItemGdiFont.h"
#include "DuiLimits.h"

class ItemDrawSurface;

// What besides the text decides the pixels of a text drawn in a box.
struct ItemTextLook {
    UINT uFontSerial = 0;  // ItemFont::Serial of the font
    int nAlign = 0;
    int nLineAlign = 0;
    int nFlags = 0;
    int nTrimming = 0;
    Gdiplus::ARGB clr = 0;
    Gdiplus::REAL fWidth = 0;  // of the box
    Gdiplus::REAL fHeight = 0;

    bool operator==(const ItemTextLook& other) const;
};

// A text a rebuild is about to draw through the stamps, at a box starting at a whole pixel.
struct ItemTextWanted {
    CString strText;
    const Gdiplus::Font* pFont = nullptr;  // not owned
    ItemTextLook look;
};

class ItemTextStamps {
public:
    // The most the stamps hold, in bytes: their pixel blocks (kMaxWords words), stamps larger
    // than a block with the texts and entries of the map (kMaxWords words together), and the
    // scratch bitmaps they are made on (kMaxScratchWords words). A column dragged through every
    // width would otherwise keep a scratch bitmap of each.
    static constexpr size_t kMaxBytes = kDuiMaxTextStampBytes;

    ItemTextStamps();
    ~ItemTextStamps();
    ItemTextStamps(const ItemTextStamps&) = delete;
    ItemTextStamps& operator=(const ItemTextStamps&) = delete;

    // Puts the text on the surface's pixels as DrawString with the font, the format (whose
    // settings look describes) and a solid brush of look.clr would. FALSE when it did not: the
    // box does not start at a whole pixel, the format wraps lines, or the text reaches further
    // than a stamp holds; the caller draws that text itself.
    BOOL Draw(ItemDrawSurface& surface, const CString& strText, const Gdiplus::Font& font,
              const Gdiplus::StringFormat& format, const ItemTextLook& look, Gdiplus::REAL fX, Gdiplus::REAL fY);
    // Makes the stamps of the wanted texts that are missing before they are drawn, those of one
    // look together, as a call costs several times a text. A look laid out from the start of its
    // box puts its texts side by side in one line, each where GDI's widths of the line say, which
    // the mark after the last shows; GDI+ draws that line for about half what lines under one
    // another cost. The rest go on lines: one DrawString of them lays each out as it lays out
    // that text alone, a whole line pitch further down. Where neither can be shown for a font (a
    // pitch of a fraction of a pixel), or a text's pixels cannot be told apart from its
    // neighbours', Draw makes the stamp alone.
    void MakeMissing(const std::vector<ItemTextWanted>& vecWanted);
    BOOL Holds(const CString& strText, const ItemTextLook& look) const;
    // Lets every stamp go, and the memory they and their scratch bitmaps took.
    void Clear();

private:
    // Room around the box: glyphs may stand out of it a little, and GDI+ does not clip there.
    static constexpr int kMargin = 16;
    // The bounds of the parts (DuiLimits.h); the blocks the stamps lay in stay when they go, as
    // many as hold kMaxWords.
    static constexpr size_t kMaxWords = kDuiMaxStampWords;
    static constexpr size_t kMaxScratchWords = kDuiMaxStampScratchWords;
    static constexpr int kMaxTextLength = kDuiMaxStampTextChars;

    struct Key {
        CString strText;
        ItemTextLook look;
        bool operator==(const Key& other) const { return look == other.look && strText == other.strText; }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const noexcept;
    };
    // Pixels in pages of their own, zeroed when taken: the heap would keep the gaps that bitmaps
    // of many sizes leave between its blocks long after they went.
    struct PagesFree {
        void operator()(DWORD* pWords) const;
    };
    using Pages = std::unique_ptr<DWORD[], PagesFree>;
    static Pages TakePages(size_t nWords);
    struct Stamp {
        BOOL bDirect = FALSE;  // the text reached the edge of the room: drawn directly
        int x = 0;  // of the inked pixels, against the box's top left
        int y = 0;
        int nWidth = 0;
        int nHeight = 0;
        // Top-down rows of straight-alpha ARGB, in m_store; or, when every inked pixel has the
        // brush's red, green and blue (as GDI+ leaves them under Wine), the alpha bytes alone,
        // which fill a quarter of the pages.
        const DWORD* pPixels = nullptr;
        const BYTE* pAlphas = nullptr;
    };
    // Where the stamps' pixels are kept, in 4-byte words: blocks that stay when the stamps go.
    // Fresh memory faults its pages in on first touch, under Wine about a sixth of making a
    // stamp; the stamps made after they are let go land on pages already in.
    class PixelStore {
    public:
        // Null when the words would need a block beyond those kMaxWords fill.
        DWORD* Take(size_t nWords);
        void Reset();  // every pixel taken so far is free again
        void Release();  // and the blocks go

    private:
        static constexpr size_t kBlockWords = 1 << 16;
        static constexpr size_t kMaxBlocks = kMaxWords / kBlockWords;
        std::vector<Pages> m_blocks;
        size_t m_nBlock = 0;  // the one taken from now
        size_t m_nUsed = 0;  // of it
        std::vector<Pages> m_large;  // stamps larger than a block
    };
    // A transparent bitmap of one size to draw stamps on, with its drawing object.
    struct Scratch {
        Pages pixels;
        size_t nWords = 0;
        std::unique_ptr<Gdiplus::Bitmap> pBitmap;
        std::unique_ptr<Gdiplus::Graphics> pGraphics;
        // The rows that may hold non-zero bytes: only they are cleared for the next stamp.
        int nFirstRow = 0;
        int nLastRow = -1;
        unsigned long long ullUsed = 0;  // when it was last taken, in m_ullScratchUses
    };

    // How a font lays lines under one another on the scratch, learnt once per font: the pitch of
    // its lines and the rows a "-" inks on a line (against the line's top), which tell where the
    // last line of a batch lies. No pitch when lines are not a whole number of pixels apart.
    struct FontLines {
        int nPitch = 0;
        int nMarkTop = 0;
        int nMarkHeight = 0;
    };
    // How a font lays texts side by side in one line, learnt once per font: a memory DC with the
    // same font, whose widths tell where each text starts, and where the mark's ink lies against
    // the start of its box.
    struct FontRow {
        ItemGdiFont gdiFont;
        bool bKnown = false;  // rows are made in the font
        int nMarkInkX = 0;
        int nMarkInkWidth = 0;
    };
    static constexpr int kMaxRowWidth = kDuiMaxStampRowWidth;  // the widest row drawn in one call
    // Lines made in one call, at most; the scratch for a batch has room for these and the mark.
    static constexpr int kMaxBatch = 16;
    static constexpr wchar_t kMark[] = L"-";

    static bool Stampable(const ItemTextLook& look);
    static int MarginYOf(const Gdiplus::Font& font);
    const FontLines& LinesOf(const Gdiplus::Font& font, UINT uFontSerial);
    // Makes the stamps of the texts (distinct, none held, all of the look) in one DrawString and
    // keeps those whose lines it could cut apart; FALSE when the mark below the lines is missing.
    BOOL MakeBatch(const std::vector<const CString*>& vecTexts, const Gdiplus::Font& font, const ItemTextLook& look,
                   const FontLines& lines);
    // The same, the halves apart when the mark is missing.
    void MakeBatches(const std::vector<const CString*>& vecTexts, const Gdiplus::Font& font, const ItemTextLook& look,
                   const FontLines& lines);
    FontRow& RowOf(const Gdiplus::Font& font, UINT uFontSerial);
    // Makes the stamps of the texts (distinct, none held, all of the look) that fit their box,
    // side by side in one DrawString when the look lays lines out from the box's start. A text
    // whose place in the row cannot be told, or whose ink meets a neighbour's, is left missing.
    void MakeRows(const std::vector<const CString*>& vecTexts, const Gdiplus::Font& font, const ItemTextLook& look);
    void MakeRow(const std::vector<const CString*>& vecTexts, const Gdiplus::Font& font, const ItemTextLook& look,
                 FontRow& row);
    Stamp MakeStamp(const CString& strText, const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                    const ItemTextLook& look);
    Scratch* ScratchOf(int nWidth, int nHeight);
    // Copies the stamp's rectangle of the scratch into the store, as alphas when it can.
    void Keep(Stamp& stamp, const DWORD* pScratch, int nScratchWidth, int nLeft, int nTop, Gdiplus::ARGB clr);
    // Words for a stamp's pixels, or null when it is too large to keep.
    DWORD* TakeWords(size_t nWords);
    // Keeps the stamp of the text, counting its entry against kMaxWords.
    void Remember(const CString& strText, const ItemTextLook& look, const Stamp& stamp);
    // Lets the stamps go, keeping the blocks and scratch bitmaps for those made next.
    void Forget();

    std::unordered_map<Key, Stamp, KeyHash> m_mapStamps;
    PixelStore m_store;
    size_t m_nWords = 0;
    std::map<std::pair<int, int>, Scratch> m_mapScratch;  // a few box sizes per control
    size_t m_nScratchWords = 0;
    unsigned long long m_ullScratchUses = 0;
    std::map<UINT, FontLines> m_mapFontLines;  // by ItemFont serial
    std::map<UINT, std::unique_ptr<FontRow>> m_mapFontRows;  // by ItemFont serial
};
