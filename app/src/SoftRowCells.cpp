/*
 * Turns raw software data into what a grid row shows: formatted texts, picture paths and hosted
 * controls. The text and picture helpers keep no state, and HostCellControl builds a control from
 * its spec before handing it to the grid.
 */
#include "SoftRowCells.h"

#include "AppPaths.h"
#include "ControlBaseFont.h"
#include "DuiGridCtrl.h"
#include "DuiSystem.h"

CString SoftSizeText(int64_t bytes)
{
    CString text;
    // Multiplying twice by 1/1024 turns bytes into units of 1,048,576, so 1572864 gives "1.5 MB".
    text.Format(L"%.1f MB", static_cast<double>(bytes) * 0.0009765625 * 0.0009765625);
    return text;
}

CString SoftScoreText(int scoreTimes10)
{
    CString text;
    text.Format(L"%.1f 分", scoreTimes10 / 10.0);
    return text;
}

CString RangeScorePicture(int index)
{
    // Index 3 gives "31-40.png"; -1 or 10 becomes 9 and gives "91-100.png".
    if (index < 0 || index > 9) index = 9;
    CString path;
    path.Format(L"skins\\Vexanor\\point\\%d-%d.png", index * 10 + 1, index * 10 + 10);
    return path;
}

CString SoftIconOrDefault(const wchar_t* relativePath)
{
    return relativePath != nullptr && *relativePath != L'\0' && ModuleFileExists(relativePath) ? CString(relativePath)
                                                                                                 : CString(kDefaultSoftIcon);
}

CControlBase* HostCellControl(CDuiGridCtrl& grid, int nRow, int nCell, const HostedControlSpec& spec)
{
    CControlBase* pControl = DuiSystem::CreateControlByTag(spec.tag, nullptr, nullptr);
    if (pControl == nullptr) return nullptr;
    // The image count and picture apply to font-bearing controls alone; for another kind the cast
    // gives null and both are skipped.
    auto* pFont = dynamic_cast<CControlBaseFont*>(pControl);
    if (pFont != nullptr) pFont->SetImageCount(spec.imageCount);
    pControl->SetName(spec.name);
    pControl->SetPosString(spec.position);
    if (pFont != nullptr && spec.image != nullptr && *spec.image != L'\0') pFont->SetImageFromValue(spec.image);
    if (spec.duiMsg != nullptr && *spec.duiMsg != L'\0') pControl->EnableDuiMsg(spec.duiMsg);
    grid.AddSubItemControl(nRow, nCell, pControl);
    return pControl;
}
