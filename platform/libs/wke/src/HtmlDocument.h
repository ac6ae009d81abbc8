// A page of the stand-in: a small HTML subset parsed into a tree, laid out into boxes for a
// given width and painted with GDI (headings, paragraphs, links, buttons, pictures, simple
// tables and coloured blocks). Enough for the program's pages to look like pages.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Gdiplus {
class Bitmap;
}

struct HtmlNode {
    std::wstring tag;  // lower case; empty for a text node
    std::map<std::wstring, std::wstring> attributes;  // names in lower case
    std::wstring text;  // text nodes, and the raw text of <script>, <style> and <title>
    std::vector<std::unique_ptr<HtmlNode>> children;

    std::wstring Attribute(const wchar_t* name) const;
};

// One laid-out piece of the page, in page coordinates.
struct PageBox {
    enum class Kind { Fill, Text, Image, Button, Rule };
    Kind kind = Kind::Text;
    RECT rect{};
    std::wstring text;
    COLORREF color = 0;
    int font = 0;  // index into the document's fonts
    std::wstring href;  // links
    std::wstring onclick;  // buttons (and anything with onclick)
    std::wstring id;
    Gdiplus::Bitmap* image = nullptr;  // not owned: the document's
};

class HtmlDocument {
public:
    // fetchImage answers the bytes of an <img> source, already resolved against the page.
    using ImageFetcher = bool (*)(void* context, const std::wstring& source, std::string& bytes);

    HtmlDocument();
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    // The fonts pages draw in are the library's, one per size, weight and underline (five sizes:
    // at most 20), shared by every page: views live until wkeShutdown, which frees them.
    static void FreeSharedFonts();

    void Parse(const std::wstring& html, ImageFetcher fetchImage, void* context);
    void Clear();

    const std::wstring& Title() const { return m_title; }
    const std::vector<std::wstring>& Scripts() const { return m_scripts; }
    bool HasBackground() const { return m_hasBackground; }

    // Lays the page out for a view width; cheap when nothing changed.
    void Layout(int width);
    int ContentHeight() const { return m_contentHeight; }

    // Paints the visible part (page rows from scrollY) into dc. background is used where the
    // page itself has no colour.
    void Paint(HDC dc, int width, int height, int scrollY, COLORREF background) const;

    // The link or button box at a page point; -1 for none.
    int HitTest(POINT pagePoint) const;
    const PageBox& Box(int index) const { return m_boxes[index]; }
    // The union of the boxes of an element id, or else of the button or link with that text.
    bool ElementRect(const std::wstring& idOrText, RECT& rect) const;

private:
    struct Style;
    class Flow;

    void LoadImages(HtmlNode& node, ImageFetcher fetchImage, void* context);
    void CollectHead(const HtmlNode& node);
    static int FontIndex(int size, bool bold, bool underline);
    static HFONT Font(int index);

    std::unique_ptr<HtmlNode> m_root;
    std::wstring m_title;
    std::vector<std::wstring> m_scripts;
    COLORREF m_background = RGB(255, 255, 255);
    bool m_hasBackground = false;
    std::map<std::wstring, std::unique_ptr<Gdiplus::Bitmap>> m_images;  // by source
    std::vector<PageBox> m_boxes;
    int m_layoutWidth = -1;
    int m_contentHeight = 0;
};
