/*
 * Maps an update result code to a fixed Chinese text. The rows of a constant array are copied into
 * a map on the first call, and later calls just search that map.
 */
#include "UpdateErrorText.h"

#include <map>

namespace {

// Shared by the row for -1 and by every lookup that finds nothing, so callers get a text, not
// null.
const wchar_t kUnknown[] = L"未知错误";

struct CodeText {
    int nCode;
    const wchar_t* lpszText;
};

// The map orders the entries by code, so a new row can stand anywhere.
const CodeText kCodeTexts[] = {
    {-1, kUnknown},
    {0, L"更新成功"},
    {1, L"更新程序发生了未知异常"},
    {2, L"更新逻辑在初始化时发生错误。"},
    {3, L"query_update_result 没有返回正确的值"},
    {4, L"服务器没有返回正确的响应"},
    {5, L"已经是最新的版本，无需更新"},
    {6, L"此版本已经太旧，无法更新！"},
    {7, L"不再支持此版本，请前往官网下载。"},
    {9, L"服务器返回错误的响应内容"},
    {10, L"服务器返回了未知的响应"},
    {11, L"下载地址为空"},
    {12, L"下载地址无效"},
    {13, L"因网络错误导致下载文件失败了。"},
    {14, L"用户取消了下载过程。"},
    {15, L"服务器返回了错误的文件类型"},
    {16, L"下载的压缩包不存在"},
    {17, L"压缩包或者安装包的md5校验失败了"},
    {18, L"因解压发生错误，退出更新过程"},
    {19, L"某些文件的校验发生错误。"},
    {20, L"无法识别的下载文件"},
    {21, L"执行更新前安装包内任务失败。"},
    {22, L"执行更新前其他任务失败。"},
    {23, L"在替换文件的过程中发生了错误。目标文件可能被占用/保护"},
    {24, L"执行更新后任务失败。"},
    {25, L"执行更新后其它任务失败。"},
    {26, L"因版本更新对象不存在，程序不知如何继续更新。"},
    {27, L"因任务处于错误的状态，程序拒绝此任务执行更新。"},
    {28, L"在下载文件的过程中发生了错误"},
    {29, L"因用户取消，程序停止更新过程。"},
    {30, L"数据更新执行对象不存在，程序不知如何继续更新"},
    {31, L"目标目录无法创建"},
    {32, L"目标目录非法。"},
    {33, L"在下载任务之前，必须执行一次查询的操作。"},
};

}  // namespace

const wchar_t* GetUpdateErrorText(int nCode)
{
    // Built once, on first use.
    static const std::map<int, const wchar_t*> kTable = [] {
        std::map<int, const wchar_t*> table;
        // emplace keeps the first entry of a code; a second row with the same code would be
        // ignored.
        for (const CodeText& entry : kCodeTexts) table.emplace(entry.nCode, entry.lpszText);
        return table;
    }();
    // find, unlike operator[], adds no entry for an unknown code, which the const map would not
    // allow anyway. The pointer returned refers to a string literal, so it stays valid and must
    // not be freed.
    const auto found = kTable.find(nCode);
    return found == kTable.end() ? kUnknown : found->second;
}
