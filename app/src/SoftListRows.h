// CSoftListRows: the software rows the catalogue pages build in their grids from a page of
// catalogue records: icon, name and description, size, score picture and score, and the row's
// own values the row actions read back. The action cell is CSoftRowActions's.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include <cwchar>
#include <memory>

#include "VexanorFun.h"

class CDuiGridCtrl;

// Which score pictures a page shows.
enum class ScorePictures {
    Stars,   // "skins\Vexanor\point\Score_%d.png"
    Ranges,  // "skins\Vexanor\point\1-10.png" ... "91-100.png"
};

class CSoftListRows {
public:
    static constexpr int kRowsPerPage = 20;
    // The green every page marks its count with in its summary line (and the search box's
    // results in the search page's line).
    static constexpr Gdiplus::ARGB kCountMark = 0xFF00CD00;

    // The rows shown of an answer: its count, at most 20.
    static int RowsOf(const SoftPage& page);
    // Pages of 20 for a count: 1 up to 20, then rounded up.
    static int PageCount(unsigned int uCount);
    // A zeroed request and a zeroed answer on the heap (the answer is 244,608 bytes).
    static SoftQuery MakeQuery(int nMode, int nOffset, int nCategory, int nSort, const CString& strKeyword);
    static std::unique_ptr<SoftPage> NewPage();

    static CString ScorePicture(int nScoreTimes10, ScorePictures kind);
    static CString SizeText(int64_t nBytes);
    static CString ScoreText(int nScoreTimes10);
    // The record's icon when it lies below the program folder, else the program's own.
    static CString LeftPicture(const SoftInfo& info);
    static CString IconOrDefault(const CString& strRelativePath);
    // A fixed text field of a library record: it keeps its terminator inside, and a damaged
    // record still gives a text no longer than the field.
    template <size_t N>
    static CString FieldText(const wchar_t (&field)[N])
    {
        return CString(field, static_cast<int>(wcsnlen(field, N)));
    }
    static const wchar_t* DefaultIcon();
    // Hosts the score picture ("Point") in cell 2 of the row and keeps its path on the row.
    static void AddScorePicture(CDuiGridCtrl& grid, int nRow, const CString& strPicture);

    // Appends the row of record nIndex of a page: every cell but the action cell, and the
    // row's values. Answers the row index, -1 when the grid took no row.
    static int AppendRow(CDuiGridCtrl& grid, int nIndex, const SoftInfo& info, ScorePictures kind);
    // The same in two steps, for a page that appends all its rows before it hosts controls in
    // them (a grid hosting controls takes each new row more slowly): the row without its
    // hosted controls, then its score picture and score cell.
    static int AppendRowCells(CDuiGridCtrl& grid, int nIndex, const SoftInfo& info);
    static void FinishRow(CDuiGridCtrl& grid, int nRow, const SoftInfo& info, ScorePictures kind);
};
