// What the software lists put into their grid rows: the size and score texts, the score
// pictures, the icon with its fallback, and controls hosted in a cell.
#pragma once

#include <afxwin.h>

#include <cstdint>

class CDuiGridCtrl;
class CControlBase;

constexpr wchar_t kDefaultSoftIcon[] = L"skins\\icon\\vexanor.png";

CString SoftSizeText(int64_t bytes);        // "%.1f MB"
CString SoftScoreText(int scoreTimes10);   // "%.1f 分"
// The ten-step score picture ("1-10" up to "91-100"); any index outside 0 to 9 gives the top one.
CString RangeScorePicture(int index);
// The icon below the program folder when that file exists, else the program's own.
CString SoftIconOrDefault(const wchar_t* relativePath);

struct HostedControlSpec {
    const wchar_t* tag;       // "img", "button", "text"
    const wchar_t* name;      // may be empty
    int imageCount;
    const wchar_t* position;  // relative to the cell
    const wchar_t* image;     // may be empty
    const wchar_t* duiMsg;    // may be empty
};

// Makes the control and hands it to the grid's cell, which owns it from then on; null when the
// tag makes nothing.
CControlBase* HostCellControl(CDuiGridCtrl& grid, int nRow, int nCell, const HostedControlSpec& spec);
