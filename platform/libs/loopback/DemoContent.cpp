/*
 * Builds the demo home page, the detail pages and the update manifest as plain strings, with no
 * input beyond the arguments and one fixed tile list. The home page walks that list twice, first
 * for the visible tiles and then for the script that checks each program. Both pages share the
 * helpers that write the script calls, so a changed argument list is edited in one place.
 */
#include "DemoContent.h"

namespace VxDemo {

namespace {

// Works byte by byte, which suits UTF-8: the bytes of a multi-byte character are all 0x80 or above
// and match no case.
std::string EscapeHtml(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += ch;
        }
    }
    return out;
}

// Script statements name the software by id; the texts only fill the natives' other arguments.
std::string CheckCall(int id) { return "CheckSoftStat(" + std::to_string(id) + ", 'home', '', '', '', true)"; }

// The calls quote their texts with single quotes because they are placed inside a double-quoted
// onclick attribute, which a double quote would end.
std::string DownloadCall(int id) {
    return "DownLoadSoft(" + std::to_string(id) + ", 'home', '', '', '', '', '', 0, true)";
}

std::string ChangeCall(int id) { return "ChangeSoftState(" + std::to_string(id) + ", 0, 0, 0, 0, 0, 0)"; }

std::string Tile(int id, const std::string& name) {
    return "<div class=\"tile\">\n<h3>" + EscapeHtml(name) + "</h3>\n<p><a href=\"content/index/id/" +
           std::to_string(id) + ".html\">详情</a></p>\n<button onclick=\"" + DownloadCall(id) +
           "\">下载</button>\n<button onclick=\"" + ChangeCall(id) + "\">安装/打开</button>\n</div>\n";
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<HomeTile>& HomeTiles() {
    static const std::vector<HomeTile> tiles = {
        {1001, "装机必备 1"}, {1002, "装机必备 2"}, {1003, "装机必备 3"},
        {1004, "推荐软件 4"}, {1005, "推荐软件 5"}, {1006, "推荐软件 6"},
    };
    return tiles;
}

std::string HomePage() {
    std::string page =
        "<html>\n<head><title>Vexanor 首页</title></head>\n<body bgcolor=\"#FFFFFF\">\n<h1>软件推荐</h1>\n"
        "<p>离线演示内容：点击下载，下载完成后再点安装。</p>\n";
    for (const HomeTile& tile : HomeTiles()) page += Tile(tile.softId, tile.name);
    page += "<script>\n";
    for (const HomeTile& tile : HomeTiles()) page += CheckCall(tile.softId) + ";\n";
    page += "</script>\n</body>\n</html>\n";
    return page;
}

std::string DetailPage(int softId) {
    std::string id = std::to_string(softId);
    return "<html>\n<head><title>软件详情 " + id + "</title></head>\n<body bgcolor=\"#FFFFFF\">\n<h2>软件 " + id +
           "</h2>\n<p>这是演示目录中编号为 " + id + " 的软件。</p>\n<button onclick=\"" + DownloadCall(softId) +
           "\">立即下载</button>\n<button onclick=\"" + ChangeCall(softId) + "\">安装/打开</button>\n<script>\n" +
           "document.title = " + CheckCall(softId) + ";\n</script>\n</body>\n</html>\n";
}

std::string ManifestText(const UpdateOffer& offer) {
    std::string description;
    // Keeps the description on one manifest line: "a\r\nb" comes out as a, backslash, n, b.
    // Backslashes are doubled so that a backslash and an "n" in the text differ from a line break.
    for (char ch : offer.description) {
        if (ch == '\n') description += "\\n";
        else if (ch == '\\') description += "\\\\";
        else if (ch != '\r') description += ch;
    }
    std::string text = "[update]\r\nversion=" + offer.version + "\r\nsilent=" + (offer.silent ? "1" : "0") +
                       "\r\npackage=" + offer.package + "\r\nsize=" + std::to_string(offer.packageSize) + "\r\n";
    if (offer.forcedCode != 0) text += "code=" + std::to_string(offer.forcedCode) + "\r\n";
    return text + "description=" + description + "\r\n";
}

}  // namespace VxDemo
