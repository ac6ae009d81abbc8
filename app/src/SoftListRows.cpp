/*
 * Turns catalogue records into grid rows and the values shown in them. AppendRow runs
 * AppendRowCells, which inserts the row and stores its values, then FinishRow, which adds the
 * score picture and score text; a page may call the two steps itself, in that order, passing the
 * row index on. The other functions keep no state: they build the request, count pages and format
 * texts and picture paths.
 */
#include "SoftListRows.h"

#include <cwchar>

#include "AppPaths.h"
#include "ControlBaseFont.h"
#include "DuiGridCtrl.h"
#include "DuiSystem.h"
#include "SoftRowActions.h"

namespace {

constexpr wchar_t kDefaultIcon[] = L"skins\\icon\\vexanor.png";

}  // namespace

int CSoftListRows::RowsOf(const SoftPage& page)
{
    // Compared unsigned before the cast, so a huge count is held to 20 and cannot turn negative.
    return page.count > static_cast<uint32_t>(kRowsPerPage) ? kRowsPerPage : static_cast<int>(page.count);
}

int CSoftListRows::PageCount(unsigned int uCount)
{
    if (uCount <= static_cast<unsigned int>(kRowsPerPage)) return 1;
    // 21 entries make one full page and a remainder, so 2; 40 leave no remainder and also give 2.
    return static_cast<int>(uCount / kRowsPerPage + (uCount % kRowsPerPage != 0 ? 1 : 0));
}

SoftQuery CSoftListRows::MakeQuery(int nMode, int nOffset, int nCategory, int nSort, const CString& strKeyword)
{
    SoftQuery query{};
    query.mode = nMode;
    query.offset = nOffset;
    query.count = kRowsPerPage;
    query.listKind = 1;
    query.categoryId = nCategory;
    query.sort = nSort;
    // A longer keyword is cut: the field keeps its terminator.
    wcsncpy(query.keyword, strKeyword.GetString(), 259);
    query.keyword[259] = L'\0';
    return query;
}

std::unique_ptr<SoftPage> CSoftListRows::NewPage() { return std::unique_ptr<SoftPage>(new SoftPage()); }

CString CSoftListRows::ScorePicture(int nScoreTimes10, ScorePictures kind)
{
    CString strPath;
    if (kind == ScorePictures::Stars) {
        strPath.Format(L"skins\\Vexanor\\point\\Score_%d.png", nScoreTimes10 / 10);
        return strPath;
    }
    const unsigned int uIndex = static_cast<unsigned int>(nScoreTimes10 / 10);
    // A score of 85 gives index 8 and 81-90.png; 100 gives 10, held to 9, so 91-100.png. A
    // negative index wraps to a huge unsigned value and lands in the last band too.
    const unsigned int uBand = uIndex <= 8 ? uIndex : 9;
    strPath.Format(L"skins\\Vexanor\\point\\%u-%u.png", uBand * 10 + 1, uBand * 10 + 10);
    return strPath;
}

CString CSoftListRows::SizeText(int64_t nBytes)
{
    CString strText;
    // 1,572,864 bytes read "1.5 MB".
    strText.Format(L"%.1f MB", static_cast<double>(nBytes) * (1.0 / 1024) * (1.0 / 1024));
    return strText;
}

CString CSoftListRows::ScoreText(int nScoreTimes10)
{
    CString strText;
    strText.Format(L"%.1f 分", nScoreTimes10 / 10.0);
    return strText;
}

CString CSoftListRows::LeftPicture(const SoftInfo& info) { return IconOrDefault(FieldText(info.iconPath)); }

CString CSoftListRows::IconOrDefault(const CString& strRelativePath)
{
    return !strRelativePath.IsEmpty() && ModuleFileExists(strRelativePath) ? strRelativePath : CString(kDefaultIcon);
}

const wchar_t* CSoftListRows::DefaultIcon() { return kDefaultIcon; }

void CSoftListRows::AddScorePicture(CDuiGridCtrl& grid, int nRow, const CString& strPicture)
{
    CControlBase* pControl = DuiSystem::CreateControlByTag(L"img", nullptr, nullptr);
    auto* pPoint = dynamic_cast<CControlBaseFont*>(pControl);
    // A control of another class is deleted here, as the grid never receives it; deleting null
    // does nothing.
    if (pPoint == nullptr) delete pControl;  // the row goes without its picture
    if (pPoint != nullptr) {
        pPoint->SetImageCount(1);
        pPoint->SetName(L"Point");
        pPoint->SetPosString(L"30, 30, 92, 43");
        pPoint->SetImageFromValue(strPicture);
        grid.AddSubItemControl(nRow, 2, pPoint);
    }
    // The path is stored even when no picture control could be made.
    grid.SetRowScoreImage(strPicture, nRow);
}

int CSoftListRows::AppendRow(CDuiGridCtrl& grid, int nIndex, const SoftInfo& info, ScorePictures kind)
{
    const int nRow = AppendRowCells(grid, nIndex, info);
    if (nRow >= 0) FinishRow(grid, nRow, info, kind);
    return nRow;
}

int CSoftListRows::AppendRowCells(CDuiGridCtrl& grid, int nIndex, const SoftInfo& info)
{
    CString strId;
    strId.Format(L"id_%d_%d", nIndex, info.softId);
    const int nRow = grid.InsertRow(-1, strId, -1, 0, LeftPicture(info), -1, L"", -1, 0);
    if (nRow < 0) return -1;
    const CString strSize = SizeText(info.size);
    const CString strUrl = FieldText(info.downloadUrl);
    grid.SetSubItem(nRow, 0, FieldText(info.name), FieldText(info.description), TRUE, -1, 0, L"");
    grid.SetSubItem(nRow, 1, strSize, L"", FALSE, -1, 0, L"");
    grid.SetRowDownloadUrl(strUrl, nRow);
    grid.SetRowData(info.recordWord, nRow);
    // Keeps the record's own path even where LeftPicture fell back to the default icon.
    grid.SetRowIconPath(FieldText(info.iconPath), nRow);
    grid.SetRowSizeText(strSize, nRow);
    grid.SetRowScoreText(ScoreText(info.scoreTimes10), nRow);
    grid.SetRowSoftId(info.softId, nRow);
    // This name is the installer's file name, taken from the download address, not the title in
    // cell 0.
    grid.SetRowSoftName(CSoftRowActions::InstallerFileName(strUrl), nRow);
    return nRow;
}

// nRow must be a row the grid took: AppendRow skips this step on -1.
void CSoftListRows::FinishRow(CDuiGridCtrl& grid, int nRow, const SoftInfo& info, ScorePictures kind)
{
    AddScorePicture(grid, nRow, ScorePicture(info.scoreTimes10, kind));
    grid.SetSubItem(nRow, 3, ScoreText(info.scoreTimes10), L"", FALSE, -1, 0, L"");
}
