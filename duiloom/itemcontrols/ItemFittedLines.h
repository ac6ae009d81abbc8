// ItemFittedLines: single lines cut to a width with an ellipsis, remembered. Fitting a line
// measures it through GDI+ with a scratch bitmap and graphics of its own, and a cut one takes
// a measure per halving; a grid fits its title-font cells on every rebuild, so a wheel step
// would pay that for each visible row while the texts and widths rarely change.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <memory>
#include <unordered_map>

#include "TextEllipsis.h"

class ItemFittedLines {
public:
    // What EllipsizeLine gives for the text in nWidth pixels of the font; uFontSerial (an
    // ItemFont's serial) tells the fonts apart.
    const CString& Fit(const Gdiplus::Font& font, UINT uFontSerial, const CString& strText, int nWidth);
    void Clear() { m_mapLines.clear(); }

private:
    // A list refilled many times over would otherwise keep every line it ever showed.
    static constexpr size_t kMaxEntries = 20000;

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

    std::unordered_map<Key, CString, KeyHash> m_mapLines;
    std::unique_ptr<CLineMeasure> m_pMeasure;  // made at the first line fitted
};
