/*
 * Cuts single lines to a width and remembers the results by text, font serial and width. A caller
 * may first pass the lines it is about to draw to Want and then call FitWanted, which measures
 * lines of one font together and stores those that fit whole; Fit then finds these in the map and
 * measures what is left. Want and Fit both ask SurelyFits first, so a line short enough by its
 * length alone is neither measured nor stored. Want keeps the font's address, so the font must
 * live until FitWanted has run.
 */
#include "ItemFittedLines.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

size_t ItemFittedLines::KeyHash::operator()(const Key& key) const noexcept
{
    const size_t h = std::hash<std::wstring_view>()(std::wstring_view(key.strText.GetString(), key.strText.GetLength()));
    return h ^ ((static_cast<size_t>(key.uFontSerial) * 0x9E3779B1u) + static_cast<size_t>(key.nWidth) + (h << 6) +
                (h >> 2));
}

// The result refers either to the caller's own strText or to an entry of the map. It must be used
// before that string goes away and before a later Fit, FitWanted or Clear, which may empty the
// map.
const CString& ItemFittedLines::Fit(const Gdiplus::Font& font, UINT uFontSerial, const CString& strText, int nWidth)
{
    if (SurelyFits(font, uFontSerial, strText, nWidth)) return strText;
    Key key{strText, uFontSerial, nWidth};
    auto it = m_mapLines.find(key);
    if (it != m_mapLines.end()) return it->second;
    // Entries carry no age, so a full map is emptied as a whole and fills again from the lines
    // still asked for.
    if (m_mapLines.size() >= kMaxEntries) m_mapLines.clear();
    if (m_pMeasure == nullptr) m_pMeasure = std::make_unique<CLineMeasure>();
    return m_mapLines.emplace(std::move(key), EllipsizeLine(*m_pMeasure, font, strText, nWidth)).first->second;
}

// The same line may be noted twice: the emplace in FitTogether keeps the first entry and ignores
// the second.
void ItemFittedLines::Want(const Gdiplus::Font& font, UINT uFontSerial, const CString& strText, int nWidth)
{
    if (SurelyFits(font, uFontSerial, strText, nWidth)) return;
    Key key{strText, uFontSerial, nWidth};
    if (m_mapLines.find(key) == m_mapLines.end()) m_vecWanted.push_back(Wanted{std::move(key), &font});
}

bool ItemFittedLines::SurelyFits(const Gdiplus::Font& font, UINT uFontSerial, const CString& strText, int nWidth)
{
    const CharBound& bound = BoundOf(font, uFontSerial);
    const int nLength = strText.GetLength();
    // With nChar 33 and nPadding 17, a box of 200 gives (200 - 17) / 33 = 5: five characters pass
    // unmeasured, six do not. In a box narrower than the padding the quotient is 0 or less, so no
    // line with characters passes.
    if (bound.nChar <= 0 || nLength > (nWidth - bound.nPadding) / bound.nChar) return false;
    // Control characters (a tab reaches the next stop) and the code units from the surrogates on
    // (wide presentation forms, private glyphs) are left to the measure.
    for (int i = 0; i < nLength; ++i) {
        const wchar_t ch = strText[i];
        if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || ch >= 0xD800) return false;
    }
    return true;
}

const ItemFittedLines::CharBound& ItemFittedLines::BoundOf(const Gdiplus::Font& font, UINT uFontSerial)
{
    auto it = m_mapBounds.find(uFontSerial);
    if (it != m_mapBounds.end()) return it->second;
    // The entry goes in before the font is asked, so a failure stays remembered as nChar 0 and is
    // not tried again for this serial.
    CharBound& bound = m_mapBounds[uFontSerial];
    ItemGdiFont gdiFont;
    TEXTMETRIC metrics = {};
    if (!gdiFont.Create(font) || !::GetTextMetricsW(gdiFont.GetSafeHdc(), &metrics) || metrics.tmMaxCharWidth <= 0)
        return bound;
    const int nEm = gdiFont.Em();
    // The font's widest character, or two ems for one another font supplies (a full-width
    // character takes one); a pixel more for the rounding of grid-fitted advances. MeasureString
    // pads a line by a sixth of an em on either side; an em covers that and the rounding up.
    bound.nChar = std::max<int>(metrics.tmMaxCharWidth, 2 * nEm) + 1;
    bound.nPadding = nEm + 1;
    return bound;
}

void ItemFittedLines::FitWanted()
{
    std::vector<Wanted> vecWanted;
    // Taking the list over leaves m_vecWanted empty on every way out, so no font pointer is kept
    // past this call.
    vecWanted.swap(m_vecWanted);
    // The measure costs a call whatever it holds: a single line is left to Fit.
    if (vecWanted.size() < 2) return;
    if (m_pLines == nullptr) m_pLines = std::make_unique<LinesMeasure>();
    // Room is made once, before a group is stored. The sum counts every noted line, though
    // duplicates and lines that need a cut add no entry.
    if (m_mapLines.size() + vecWanted.size() >= kMaxEntries) m_mapLines.clear();
    std::vector<bool> vecDone(vecWanted.size(), false);
    // Each round takes the font of the first line not yet done and gathers up to kMaxRanges lines
    // of it. Seventy plain lines of one font go in rounds of 32, 32 and 6.
    for (size_t i = 0; i < vecWanted.size(); ++i) {
        if (vecDone[i]) continue;
        std::vector<const Wanted*> vecSame;
        for (size_t j = i; j < vecWanted.size() && vecSame.size() < kMaxRanges; ++j) {
            if (vecDone[j] || vecWanted[j].key.uFontSerial != vecWanted[i].key.uFontSerial) continue;
            vecDone[j] = true;
            const CString& strText = vecWanted[j].key.strText;
            // The lines are joined with a line feed for measuring, so a break inside one would
            // make it count as several. Such lines, and empty ones, are left to Fit.
            if (strText.IsEmpty() || strText.FindOneOf(L"\r\n\v\f\x85\x2028\x2029") >= 0) continue;
            vecSame.push_back(&vecWanted[j]);
        }
        if (vecSame.size() >= 2) FitTogether(vecSame);
    }
}

void ItemFittedLines::FitTogether(const std::vector<const Wanted*>& vecSame)
{
    // A line of the widths that decide whether it fits: only a clear fit is settled here, the
    // rest (a cut, or too close to tell) by Fit.
    constexpr Gdiplus::REAL kDoubt = 0.5f;
    const Gdiplus::Font& font = *vecSame.front()->pFont;
    const UINT uFontSerial = vecSame.front()->key.uFontSerial;
    std::vector<const CString*> vecLines;
    int nNarrowest = vecSame.front()->key.nWidth;
    for (const Wanted* pWanted : vecSame) {
        vecLines.push_back(&pWanted->key.strText);
        nNarrowest = std::min(nNarrowest, pWanted->key.nWidth);
    }
    // Mostly every line fits: the widest one tells.
    const Gdiplus::REAL fWidest = m_pLines->WidestWidth(font, uFontSerial, vecLines);
    if (fWidest >= 0 && fWidest <= nNarrowest - kDoubt) {
        for (const Wanted* pWanted : vecSame) m_mapLines.emplace(pWanted->key, pWanted->key.strText);
        return;
    }
    const std::vector<Gdiplus::REAL> vecWidths = m_pLines->Widths(font, uFontSerial, vecLines);
    // The widths come in the order of vecSame, or not at all when the font cannot be measured this
    // way; then nothing is stored and Fit measures each line.
    for (size_t k = 0; k < vecWidths.size(); ++k) {
        const Key& key = vecSame[k]->key;
        if (vecWidths[k] <= key.nWidth - kDoubt) m_mapLines.emplace(key, key.strText);
    }
}

// Nothing is drawn, so one pixel is enough. The bitmap is declared before the graphics over it,
// and so is built first and destroyed last.
ItemFittedLines::LinesMeasure::LinesMeasure() : m_bitmap(1, 1, PixelFormat32bppARGB), m_graphics(&m_bitmap)
{
    m_graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    m_format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

const ItemFittedLines::LinesMeasure::FontFacts& ItemFittedLines::LinesMeasure::FactsOf(const Gdiplus::Font& font,
                                                                                       UINT uFontSerial)
{
    auto it = m_mapFacts.find(uFontSerial);
    if (it != m_mapFacts.end()) return it->second;
    // Every early return below leaves the defaults in the map, so a font that fails a probe is not
    // probed again and its lines go to Fit.
    FontFacts& facts = m_mapFacts[uFontSerial];
    // Lines of the kinds the lists show, trailing and leading spaces too: the padding must be one
    // and the same for all, and the widest line's width that of the lines together.
    const CString probes[] = {L"x", L"软件 100123", L"Ég_| ", L"  12.5MB", L"一个很好用的小工具\x2026"};
    std::vector<const CString*> vecProbes;
    for (const CString& strProbe : probes) vecProbes.push_back(&strProbe);
    const std::vector<Gdiplus::REAL> vecRanges = RangeWidths(font, vecProbes);
    if (vecRanges.size() != std::size(probes)) return facts;
    Gdiplus::REAL fPadding = -1;
    Gdiplus::REAL fWidest = 0;
    for (size_t i = 0; i < vecRanges.size(); ++i) {
        const Gdiplus::REAL fLine = LinesWidth(font, {&probes[i]});
        if (i == 0) fPadding = fLine - vecRanges[0];
        // If the first probe is 20 wide as a line and 14.7 as a range, the padding is 5.3, and the
        // others must give the same within 0.01. A failed measure comes back as -1 and fails this
        // test too.
        if (!(fPadding >= 0) || std::fabs(fLine - vecRanges[i] - fPadding) > 0.01f) return facts;
        fWidest = std::max(fWidest, fLine);
    }
    facts.fPadding = fPadding;
    // Kept apart from the padding: when only this check fails, WidestWidth gives -1 but Widths
    // still works.
    facts.bWidest = std::fabs(LinesWidth(font, vecProbes) - fWidest) <= 0.01f;
    return facts;
}

Gdiplus::REAL ItemFittedLines::LinesMeasure::WidestWidth(const Gdiplus::Font& font, UINT uFontSerial,
                                                         const std::vector<const CString*>& vecLines)
{
    if (!FactsOf(font, uFontSerial).bWidest) return -1;
    return LinesWidth(font, vecLines);
}

std::vector<Gdiplus::REAL> ItemFittedLines::LinesMeasure::Widths(const Gdiplus::Font& font, UINT uFontSerial,
                                                                 const std::vector<const CString*>& vecLines)
{
    const Gdiplus::REAL fPadding = FactsOf(font, uFontSerial).fPadding;
    if (fPadding < 0) return {};
    std::vector<Gdiplus::REAL> vecWidths = RangeWidths(font, vecLines);
    for (Gdiplus::REAL& fWidth : vecWidths) fWidth += fPadding;
    return vecWidths;
}

Gdiplus::REAL ItemFittedLines::LinesMeasure::LinesWidth(const Gdiplus::Font& font,
                                                        const std::vector<const CString*>& vecLines)
{
    CString strJoined;
    for (size_t i = 0; i < vecLines.size(); ++i) {
        if (i > 0) strJoined += L'\n';
        strJoined += *vecLines[i];
    }
    Gdiplus::RectF rcBounds;
    if (m_graphics.MeasureString(strJoined, strJoined.GetLength(), &font, Gdiplus::PointF(0, 0), &m_format,
                                 &rcBounds) != Gdiplus::Ok)
        return -1;
    return rcBounds.Width;
}

std::vector<Gdiplus::REAL> ItemFittedLines::LinesMeasure::RangeWidths(const Gdiplus::Font& font,
                                                                      const std::vector<const CString*>& vecLines)
{
    CString strJoined;
    std::vector<Gdiplus::CharacterRange> vecRanges;
    for (size_t i = 0; i < vecLines.size(); ++i) {
        if (i > 0) strJoined += L'\n';
        // The range starts where the joined text ends so far, after the line feed: "ab" and "cde"
        // give (0, 2) and (3, 3).
        vecRanges.emplace_back(strJoined.GetLength(), vecLines[i]->GetLength());
        strJoined += *vecLines[i];
    }
    // A copy takes the ranges, so m_format stays as the constructor set it for LinesWidth.
    Gdiplus::StringFormat format(&m_format);
    if (format.SetMeasurableCharacterRanges(static_cast<INT>(vecRanges.size()), vecRanges.data()) != Gdiplus::Ok)
        return {};
    std::vector<Gdiplus::Region> vecRegions(vecRanges.size());
    // The box is far larger than the lines, so that its edges do not cut a range short.
    const Gdiplus::RectF rcLayout(0, 0, 1e6f, 1e6f);
    if (m_graphics.MeasureCharacterRanges(strJoined, strJoined.GetLength(), &font, rcLayout, &format,
                                          static_cast<INT>(vecRegions.size()), vecRegions.data()) != Gdiplus::Ok)
        return {};
    std::vector<Gdiplus::REAL> vecWidths;
    for (const Gdiplus::Region& region : vecRegions) {
        Gdiplus::RectF rcBounds;
        // One failure drops all widths: callers match them to their lines by index, and a gap
        // would shift the rest.
        if (region.GetBounds(&rcBounds, &m_graphics) != Gdiplus::Ok) return {};
        vecWidths.push_back(rcBounds.Width);
    }
    return vecWidths;
}
