// ItemFittedLines: single lines cut to a width with an ellipsis, remembered. Fitting a line
// measures it through GDI+ with a scratch bitmap and graphics of its own, and a cut one takes
// a measure per halving; a grid fits its title-font cells on every rebuild, so a wheel step
// would pay that for each visible row while the texts and widths rarely change.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "DuiLimits.h"
#include "ItemGdiFont.h"
#include "TextEllipsis.h"

class ItemFittedLines {
public:
    // What EllipsizeLine gives for the text in nWidth pixels of the font; uFontSerial (an
    // ItemFont's serial) tells the fonts apart.
    const CString& Fit(const Gdiplus::Font& font, UINT uFontSerial, const CString& strText, int nWidth);
    // A pass before the fitting: the lines Fit will be asked for, noted so that FitWanted settles
    // those that fit whole together, the widths of many lines measured in one GDI+ call.
    void Want(const Gdiplus::Font& font, UINT uFontSerial, const CString& strText, int nWidth);
    void FitWanted();
    size_t GetCount() const { return m_mapLines.size(); }  // lines remembered
    void Clear() { m_mapLines.clear(); }

private:
    static constexpr size_t kMaxEntries = kDuiMaxItemTextCacheEntries;

    struct Key {
        CString strText;
        UINT uFontSerial = 0;
        int nWidth = 0;
        bool operator==(const Key& other) const
        {
            return uFontSerial == other.uFontSerial && nWidth == other.nWidth && strText == other.strText;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const noexcept;
    };

    // Widths of many lines in one GDI+ call, on a graphics set up as CLineMeasure's is, through
    // the same format. MeasureString of the lines together gives the widest line's width; a
    // range of characters is measured without the padding MeasureString adds on both sides, and
    // the padding, once learnt for a font, turns a range's width into the line's.
    class LinesMeasure {
    public:
        LinesMeasure();
        // What MeasureString gives for the widest of the lines; negative when it cannot be told
        // for the font. None of the lines holds a line break.
        Gdiplus::REAL WidestWidth(const Gdiplus::Font& font, UINT uFontSerial,
                                  const std::vector<const CString*>& vecLines);
        // The widths MeasureString gives for each line; empty when they cannot be told for the
        // font. At most kMaxRanges lines.
        std::vector<Gdiplus::REAL> Widths(const Gdiplus::Font& font, UINT uFontSerial,
                                          const std::vector<const CString*>& vecLines);

    private:
        // What was learnt of a font; negative padding: ranges are not used, nor the widest line.
        struct FontFacts {
            Gdiplus::REAL fPadding = -1;
            bool bWidest = false;
        };
        const FontFacts& FactsOf(const Gdiplus::Font& font, UINT uFontSerial);
        Gdiplus::REAL LinesWidth(const Gdiplus::Font& font, const std::vector<const CString*>& vecLines);
        std::vector<Gdiplus::REAL> RangeWidths(const Gdiplus::Font& font, const std::vector<const CString*>& vecLines);

        Gdiplus::Bitmap m_bitmap;
        Gdiplus::Graphics m_graphics;
        Gdiplus::StringFormat m_format;
        std::unordered_map<UINT, FontFacts> m_mapFacts;  // by font serial
    };
    // GDI+ takes at most this many ranges in one call.
    static constexpr size_t kMaxRanges = 32;

    // A width no character of a font is drawn wider than, and what MeasureString adds to a line
    // at most; a line of n characters within n of the first and one of the second fits unmeasured.
    struct CharBound {
        int nChar = 0;  // 0: not known for the font, every line is measured
        int nPadding = 0;
    };
    // Whether the line fits nWidth by its length alone: most lines of a list are far shorter
    // than their box, and a frame of new rows would otherwise measure every one.
    bool SurelyFits(const Gdiplus::Font& font, UINT uFontSerial, const CString& strText, int nWidth);
    const CharBound& BoundOf(const Gdiplus::Font& font, UINT uFontSerial);

    std::unordered_map<Key, CString, KeyHash> m_mapLines;
    std::unordered_map<UINT, CharBound> m_mapBounds;  // by font serial
    std::unique_ptr<CLineMeasure> m_pMeasure;  // made at the first line fitted
    struct Wanted {
        Key key;
        const Gdiplus::Font* pFont;  // not owned
    };
    std::vector<Wanted> m_vecWanted;
    // Settles the lines (of one font) that fit whole.
    void FitTogether(const std::vector<const Wanted*>& vecSame);
    std::unique_ptr<LinesMeasure> m_pLines;  // made at the first lines wanted
};
