/*
 * Turns a small subset of HTML into a node tree, lays the tree out as a flat list of positioned
 * boxes, and paints those boxes with GDI and GDI+. Parse comes first: it builds the tree, collects
 * title, scripts and body colour, and fetches the images. Layout then walks the tree for one width
 * and fills m_boxes, whose order is the paint order. Painting, hit testing and element lookup work
 * from that list, in page coordinates. Boxes hold borrowed image pointers and indexes into a font
 * table shared by all documents, so they are good only while both live.
 */
#include "HtmlDocument.h"

#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <algorithm>
#include <cwctype>
#include <set>

namespace {

// These have no end tag, so the parser does not push them on its open stack; otherwise everything
// after a br would become its child.
const std::set<std::wstring> kVoidTags = {L"br", L"img", L"hr", L"meta", L"link", L"input"};
// Content of these runs to their own end tag without being parsed, so "a<b" in a script stays
// text. Flow::Node skips the same set, so none of it is laid out.
const std::set<std::wstring> kRawTextTags = {L"script", L"style", L"title"};
const std::set<std::wstring> kBlockTags = {L"div", L"p", L"h1", L"h2", L"h3", L"ul", L"ol", L"li",
                                           L"center", L"form", L"body", L"html", L"section"};
const wchar_t kFontFace[] = L"Tahoma";
constexpr COLORREF kLinkColour = RGB(0, 0, 204);
constexpr int kCellSpacing = 4;
constexpr int kCellPadding = 4;

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), ::towlower);
    return text;
}

// One pass over the text, so the result of a replacement is not decoded again: "&amp;lt;" becomes
// "&lt;", not "<". Names match in lower case and with their semicolon; anything else passes
// through unchanged.
std::wstring DecodeEntities(const std::wstring& text)
{
    static const std::pair<const wchar_t*, wchar_t> kEntities[] = {
        {L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&#39;", L'\''}, {L"&nbsp;", 0xA0}};
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        if (text[i] == L'&') {
            for (const auto& entity : kEntities) {
                size_t n = wcslen(entity.first);
                if (text.compare(i, n, entity.first) == 0) {
                    out += entity.second;
                    i += n - 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i];
    }
    return out;
}

// "#rrggbb", "rrggbb" or a few names; false when it is none of them.
bool ParseColour(const std::wstring& value, COLORREF& colour)
{
    static const std::pair<const wchar_t*, COLORREF> kNames[] = {
        {L"white", RGB(255, 255, 255)}, {L"black", RGB(0, 0, 0)}, {L"red", RGB(255, 0, 0)},
        {L"green", RGB(0, 128, 0)},     {L"blue", RGB(0, 0, 255)}, {L"gray", RGB(128, 128, 128)},
        {L"silver", RGB(192, 192, 192)}, {L"yellow", RGB(255, 255, 0)}};
    std::wstring text = Lower(value);
    for (const auto& name : kNames) {
        if (text == name.first) {
            colour = name.second;
            return true;
        }
    }
    if (!text.empty() && text[0] == L'#') text.erase(0, 1);
    // Short forms such as "#fff" fail here. On failure the caller's colour is left as it was,
    // which CollectHead relies on when it passes m_background directly.
    if (text.size() != 6 || text.find_first_not_of(L"0123456789abcdef") != std::wstring::npos) return false;
    unsigned long rgb = std::wcstoul(text.c_str(), nullptr, 16);
    // COLORREF keeps red in the lowest byte, so the parsed number has to be taken apart: "#0000CC"
    // gives 0x0000CC, hence red 0, green 0, blue 204.
    colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return true;
}

bool IsWide(wchar_t ch) { return ch >= 0x2E80; }  // CJK text breaks between any two characters

// Parses the subset into a tree. Tolerant: unknown tags are kept, unclosed ones are closed
// by their parent's end tag or the end of the text.
class HtmlParser {
public:
    // Keeps a reference, not a copy, so the text must outlive the parser.
    explicit HtmlParser(const std::wstring& html) : m_html(html) {}

    std::unique_ptr<HtmlNode> Run()
    {
        auto root = std::make_unique<HtmlNode>();
        root->tag = L"#root";
        // The stack of open elements, with the root at the bottom; new nodes become children of
        // the last entry. The raw pointers stay good because each node is owned through a
        // unique_ptr, so a growing child list does not move it.
        std::vector<HtmlNode*> open{root.get()};
        while (m_pos < m_html.size()) {
            if (m_html[m_pos] == L'<') Tag(open);
            else Text(open.back());
        }
        return root;
    }

private:
    // A text node is one with an empty tag; Flow::Node and Button tell text from elements by that.
    void Text(HtmlNode* parent)
    {
        size_t end = m_html.find(L'<', m_pos);
        if (end == std::wstring::npos) end = m_html.size();
        auto node = std::make_unique<HtmlNode>();
        node->text = DecodeEntities(m_html.substr(m_pos, end - m_pos));
        parent->children.push_back(std::move(node));
        m_pos = end;
    }

    void Tag(std::vector<HtmlNode*>& open)
    {
        // Must be tested before the "<!" case, which also matches a comment but would end it at
        // the first ">" inside. An unterminated comment swallows the rest of the page.
        if (m_html.compare(m_pos, 4, L"<!--") == 0) {
            size_t end = m_html.find(L"-->", m_pos);
            m_pos = end == std::wstring::npos ? m_html.size() : end + 3;
            return;
        }
        if (m_html.compare(m_pos, 2, L"<!") == 0 || m_html.compare(m_pos, 2, L"<?") == 0) {
            size_t end = m_html.find(L'>', m_pos);
            m_pos = end == std::wstring::npos ? m_html.size() : end + 1;
            return;
        }
        ++m_pos;
        bool closing = m_pos < m_html.size() && m_html[m_pos] == L'/';
        if (closing) ++m_pos;
        std::wstring name = Lower(Word());
        if (name.empty()) {  // a lone "<" is text
            auto node = std::make_unique<HtmlNode>();
            node->text = L"<";
            open.back()->children.push_back(std::move(node));
            return;
        }
        auto node = std::make_unique<HtmlNode>();
        node->tag = name;
        // End tags go through here as well, to move past their ">"; the node made for them is then
        // dropped.
        bool selfClosed = Attributes(*node);
        if (closing) {
            Close(open, name);
            return;
        }
        HtmlNode* added = node.get();
        open.back()->children.push_back(std::move(node));
        // Raw text is stored on the element itself, not in a child node, which is where
        // CollectHead looks for titles and scripts. This comes before the self-closing test, so
        // "<script/>" also takes everything up to its end tag.
        if (kRawTextTags.count(name)) {
            size_t end = FindNoCase(L"</" + name);
            // Without an end tag FindNoCase gives the text's length, so the element takes the rest
            // of the page and parsing ends.
            added->text = m_html.substr(m_pos, end - m_pos);
            // Scripts and styles stay undecoded, because replacing entities would change their
            // code; a title is meant for display.
            if (name == L"title") added->text = DecodeEntities(added->text);
            size_t close = m_html.find(L'>', end);
            m_pos = close == std::wstring::npos ? m_html.size() : close + 1;
            return;
        }
        if (!selfClosed && !kVoidTags.count(name)) open.push_back(added);
    }

    // Closes up to and including the nearest open element of that name, if any.
    static void Close(std::vector<HtmlNode*>& open, const std::wstring& name)
    {
        // The loop stops at index 1, so the root is never closed, and an end tag that matches
        // nothing is ignored. With root, div and b open, "</div>" finds div at index 1 and cuts
        // the stack to the root, closing b along with it.
        for (size_t i = open.size(); i-- > 1;) {
            if (open[i]->tag == name) {
                open.resize(i);
                return;
            }
        }
    }

    std::wstring Word()
    {
        size_t start = m_pos;
        while (m_pos < m_html.size() && (std::iswalnum(m_html[m_pos]) || m_html[m_pos] == L'-' || m_html[m_pos] == L'_'))
            ++m_pos;
        return m_html.substr(start, m_pos - start);
    }

    // Reads attributes up to ">"; true for "/>".
    bool Attributes(HtmlNode& node)
    {
        for (;;) {
            while (m_pos < m_html.size() && std::iswspace(m_html[m_pos])) ++m_pos;
            if (m_pos >= m_html.size()) return false;
            if (m_html[m_pos] == L'>') {
                ++m_pos;
                return false;
            }
            if (m_html.compare(m_pos, 2, L"/>") == 0) {
                m_pos += 2;
                return true;
            }
            std::wstring name = Lower(Word());
            if (name.empty()) {
                // Skips one character that cannot start a name, such as a stray quote or slash;
                // without this step the loop would never advance.
                ++m_pos;
                continue;
            }
            std::wstring value;
            while (m_pos < m_html.size() && std::iswspace(m_html[m_pos])) ++m_pos;
            if (m_pos < m_html.size() && m_html[m_pos] == L'=') {
                ++m_pos;
                while (m_pos < m_html.size() && std::iswspace(m_html[m_pos])) ++m_pos;
                value = Value();
            }
            // A repeated attribute keeps its last value, and one without "=" is stored as an empty
            // string.
            node.attributes[name] = DecodeEntities(value);
        }
    }

    // An unquoted value ends only at whitespace or ">", so a slash belongs to it and src=a/b.png
    // is read whole.
    std::wstring Value()
    {
        if (m_pos >= m_html.size()) return std::wstring();
        wchar_t quote = m_html[m_pos];
        if (quote == L'"' || quote == L'\'') {
            size_t end = m_html.find(quote, m_pos + 1);
            if (end == std::wstring::npos) end = m_html.size();
            std::wstring value = m_html.substr(m_pos + 1, end - m_pos - 1);
            // With the closing quote missing, end is already the text's length; the limit keeps
            // m_pos from passing it, since a later substr from beyond the end would throw.
            m_pos = std::min(end + 1, m_html.size());
            return value;
        }
        size_t start = m_pos;
        while (m_pos < m_html.size() && !std::iswspace(m_html[m_pos]) && m_html[m_pos] != L'>') ++m_pos;
        return m_html.substr(start, m_pos - start);
    }

    // Searches from m_pos on, ignoring case, and answers the text's length when nothing matches,
    // so callers can use the result as an end position without a check.
    size_t FindNoCase(const std::wstring& what) const
    {
        for (size_t i = m_pos; i + what.size() <= m_html.size(); ++i) {
            if (_wcsnicmp(m_html.c_str() + i, what.c_str(), what.size()) == 0) return i;
        }
        return m_html.size();
    }

    const std::wstring& m_html;
    size_t m_pos = 0;
};

// GDI+ must be running. Returns null for data that does not decode, for an empty image and for one
// with a side over 4096 pixels.
std::unique_ptr<Gdiplus::Bitmap> DecodeImage(const std::string& bytes)
{
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    if (!stream) return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream));
    std::unique_ptr<Gdiplus::Bitmap> copy;
    // A copy that no longer needs the stream, which GDI+ would otherwise read from while drawing.
    if (decoded && decoded->GetLastStatus() == Gdiplus::Ok && decoded->GetWidth() > 0 && decoded->GetHeight() > 0 &&
        decoded->GetWidth() <= 4096 && decoded->GetHeight() <= 4096) {
        copy.reset(decoded->Clone(0, 0, static_cast<INT>(decoded->GetWidth()), static_cast<INT>(decoded->GetHeight()),
                                  PixelFormat32bppPARGB));
        if (copy && copy->GetLastStatus() != Gdiplus::Ok) copy.reset();
    }
    // The decoded bitmap goes before the stream it reads from is released.
    decoded.reset();
    stream->Release();
    return copy;
}

// Reads leading digits only: "12px" gives 12, while "auto", "-5" or a missing attribute give the
// fallback.
int AttributeInt(const HtmlNode& node, const wchar_t* name, int fallback)
{
    std::wstring value = node.Attribute(name);
    if (value.empty() || !std::iswdigit(value[0])) return fallback;
    return static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
}

}  // namespace

// Answers an empty string for a missing attribute, so callers cannot tell it from one that is
// present but empty.
std::wstring HtmlNode::Attribute(const wchar_t* name) const
{
    auto found = attributes.find(name);
    return found == attributes.end() ? std::wstring() : found->second;
}

// ---- layout -----------------------------------------------------------------------------------

struct HtmlDocument::Style {
    // Font height in pixels; FontIndex passes it on negated.
    int size = 13;
    bool bold = false;
    bool underline = false;
    COLORREF color = RGB(0, 0, 0);
    // These three are inherited like the font, so text nested deep inside a link still produces
    // boxes that carry the link, its script and its id.
    std::wstring href;
    std::wstring onclick;
    std::wstring id;
};

// Places inline content in lines between a left and a right edge, and blocks below each other.
class HtmlDocument::Flow {
public:
    // The right edge is forced at least one pixel past the left one, since narrow windows and
    // crowded table rows can produce a width of zero or less.
    Flow(const HtmlDocument& document, HDC dc, std::vector<PageBox>& boxes, int left, int right, int top)
        : m_document(document), m_dc(dc), m_boxes(boxes), m_left(left), m_right(std::max(right, left + 1)), m_x(left), m_y(top)
    {
    }

    // Ends the line in progress first, as its height is not yet part of m_y.
    int Bottom()
    {
        NewLine();
        return m_y;
    }

    // The style comes by value, so what an element changes reaches its descendants but not its
    // siblings.
    void Node(const HtmlNode& node, Style style)
    {
        if (node.tag.empty()) {
            Text(node.text, style);
            return;
        }
        const std::wstring& tag = node.tag;
        if (tag == L"head" || kRawTextTags.count(tag)) return;
        // Read before the branches below, so that img and button get their own id and onclick. An
        // inner value replaces the inherited one; an absent one leaves it in place.
        if (!node.Attribute(L"id").empty()) style.id = node.Attribute(L"id");
        if (!node.Attribute(L"onclick").empty()) style.onclick = node.Attribute(L"onclick");
        if (tag == L"br") return LineBreak(style);
        if (tag == L"hr") return Rule();
        if (tag == L"img") return Image(node, style);
        if (tag == L"button") return Button(node, style);
        if (tag == L"table") return Table(node, style);
        if (tag == L"a") {
            style.href = node.Attribute(L"href");
            style.underline = true;
            style.color = kLinkColour;
        }
        if (tag == L"b" || tag == L"strong" || tag == L"th") style.bold = true;
        if (tag == L"small") style.size = 11;
        COLORREF colour;
        if (tag == L"font" && ParseColour(node.Attribute(L"color"), colour)) style.color = colour;
        if (tag == L"h1" || tag == L"h2" || tag == L"h3") {
            style.size = tag == L"h1" ? 24 : tag == L"h2" ? 18 : 15;
            style.bold = true;
        }
        if (kBlockTags.count(tag)) return Block(node, style);
        Children(node, style);
    }

private:
    void Children(const HtmlNode& node, const Style& style)
    {
        for (const auto& child : node.children) Node(*child, style);
    }

    void Block(const HtmlNode& node, const Style& style)
    {
        NewLine();
        // The test on "h" covers the headings and also html itself. The margin is applied above
        // and below and is not merged with a neighbour's: two p elements in a row are 12 pixels
        // apart.
        int margin = node.tag == L"p" || node.tag[0] == L'h' ? 6 : 0;
        m_y += margin;
        // The fill's height is known only after the children are laid out, yet it must be painted
        // before them, so its place in the list is remembered here and the box inserted there
        // afterwards.
        size_t fillAt = m_boxes.size();
        int top = m_y;
        if (node.tag == L"li") Text(L"\x2022 ", style);
        Children(node, style);
        NewLine();
        COLORREF colour;
        // The body's colour is left out because Paint uses it for the whole view.
        if (node.tag != L"body" && ParseColour(node.Attribute(L"bgcolor"), colour)) InsertFill(fillAt, m_left, top, m_right, m_y, colour);
        m_y += margin;
    }

    void Table(const HtmlNode& node, const Style& style)
    {
        NewLine();
        size_t tableFillAt = m_boxes.size();
        int tableTop = m_y;
        std::vector<const HtmlNode*> rows;
        CollectRows(node, rows);
        for (const HtmlNode* row : rows) Row(*row, style);
        COLORREF colour;
        if (ParseColour(node.Attribute(L"bgcolor"), colour)) InsertFill(tableFillAt, m_left, tableTop, m_right, m_y, colour);
        m_y += kCellSpacing;
    }

    // Looks only at direct children and inside tbody and thead, so rows of a nested table stay
    // with that table. Other content placed directly in a table is not laid out.
    static void CollectRows(const HtmlNode& node, std::vector<const HtmlNode*>& rows)
    {
        for (const auto& child : node.children) {
            if (child->tag == L"tr") rows.push_back(child.get());
            else if (child->tag == L"tbody" || child->tag == L"thead") CollectRows(*child, rows);
        }
    }

    void Row(const HtmlNode& row, const Style& style)
    {
        std::vector<const HtmlNode*> cells;
        for (const auto& child : row.children) {
            if (child->tag == L"td" || child->tag == L"th") cells.push_back(child.get());
        }
        if (cells.empty()) return;
        int count = static_cast<int>(cells.size());
        // Cells share the width equally; width attributes are not consulted. With edges 8 and 792
        // and two cells, each gets (784 - 12) / 2 = 386 pixels, the cells start at 12 and 402, and
        // the second ends at 788, one spacing before the edge.
        int width = (m_right - m_left - kCellSpacing * (count + 1)) / count;
        size_t rowFillAt = m_boxes.size();
        int top = m_y + kCellSpacing;
        int bottom = top;
        std::vector<std::pair<size_t, RECT>> cellFills;
        for (int i = 0; i < count; ++i) {
            int left = m_left + kCellSpacing + i * (width + kCellSpacing);
            size_t fillAt = m_boxes.size();
            Style cellStyle = style;
            // Set here because cells go straight to Children and so miss the bold rule for th in
            // Node.
            if (cells[i]->tag == L"th") cellStyle.bold = true;
            // Each cell has its own Flow with its own line state, but appends to the same box
            // list.
            Flow inner(m_document, m_dc, m_boxes, left + kCellPadding, left + width - kCellPadding, top + kCellPadding);
            inner.Children(*cells[i], cellStyle);
            bottom = std::max(bottom, inner.Bottom() + kCellPadding);
            // The bottom stays 0 for now: a cell's fill reaches down to the tallest cell of the
            // row, known only after the loop.
            cellFills.push_back({fillAt, RECT{left, top, left + width, 0}});
        }
        // Fills go in front of their cell's content; insert from the last so indices hold.
        for (int i = count; i-- > 0;) {
            COLORREF colour;
            if (ParseColour(cells[i]->Attribute(L"bgcolor"), colour)) {
                RECT rc = cellFills[i].second;
                InsertFill(cellFills[i].first, rc.left, rc.top, rc.right, bottom, colour);
            }
        }
        COLORREF colour;
        // Goes in after the cell fills but at an index not above theirs, so it is painted behind
        // them; the table's own fill later lands behind the rows in the same way.
        if (ParseColour(row.Attribute(L"bgcolor"), colour)) InsertFill(rowFillAt, m_left, top, m_right, bottom, colour);
        m_y = bottom;
        m_x = m_left;
    }

    void InsertFill(size_t at, int left, int top, int right, int bottom, COLORREF colour)
    {
        PageBox fill;
        fill.kind = PageBox::Kind::Fill;
        fill.rect = RECT{left, top, right, bottom};
        fill.color = colour;
        m_boxes.insert(m_boxes.begin() + static_cast<std::ptrdiff_t>(at), fill);
    }

    // Measures word by word and wraps before a word that would cross the right edge. A word wider
    // than the whole line is placed at the left edge and runs over, since wrapping again would
    // gain nothing.
    void Text(const std::wstring& raw, const Style& style)
    {
        int font = m_document.FontIndex(style.size, style.bold, style.underline);
        HGDIOBJ old = SelectObject(m_dc, m_document.Font(font));
        TEXTMETRICW metrics{};
        GetTextMetricsW(m_dc, &metrics);
        size_t i = 0;
        while (i < raw.size()) {
            std::wstring word = NextWord(raw, i);
            if (word.empty()) continue;
            SIZE size{};
            GetTextExtentPoint32W(m_dc, word.c_str(), static_cast<int>(word.size()), &size);
            if (m_x + size.cx > m_right && m_x > m_left) {
                NewLine();
                if (word == L" ") continue;  // no space at the start of a line
            }
            Place(word, size.cx, metrics.tmHeight, font, style);
        }
        SelectObject(m_dc, old);
    }

    // The next word with its trailing space, one wide character, or a single space.
    static std::wstring NextWord(const std::wstring& text, size_t& i)
    {
        // A word stops before the whitespace that follows it; that whitespace comes back from the
        // next call as a single space, however long it was.
        std::wstring word;
        if (std::iswspace(text[i])) {
            while (i < text.size() && std::iswspace(text[i])) ++i;
            return L" ";
        }
        if (IsWide(text[i])) return std::wstring(1, text[i++]);
        while (i < text.size() && !std::iswspace(text[i]) && !IsWide(text[i])) word += text[i++];
        return word;
    }

    // Adds a run of text, joined to the previous box when it continues it on the same line.
    void Place(const std::wstring& word, int width, int height, int font, const Style& style)
    {
        if (word == L" " && m_x == m_left) return;
        // m_lineHasText is false after a line break, an image or a button, so text never joins a
        // box from before one of these.
        if (!m_boxes.empty() && m_lineHasText) {
            PageBox& last = m_boxes.back();
            if (last.kind == PageBox::Kind::Text && last.font == font && last.color == style.color &&
                last.href == style.href && last.onclick == style.onclick && last.id == style.id && last.rect.right == m_x &&
                last.rect.top == m_y) {
                last.text += word;
                last.rect.right += width;
                m_x += width;
                m_lineHeight = std::max(m_lineHeight, height);
                return;
            }
        }
        PageBox box;
        box.kind = PageBox::Kind::Text;
        box.rect = RECT{m_x, m_y, m_x + width, m_y + height};
        box.text = word;
        box.font = font;
        box.color = style.color;
        box.href = style.href;
        box.onclick = style.onclick;
        box.id = style.id;
        m_boxes.push_back(box);
        m_lineHasText = true;
        m_x += width;
        m_lineHeight = std::max(m_lineHeight, height);
    }

    // Shared by images and buttons: wraps like a word, aligns to the top of the line and leaves a
    // gap of 4 pixels behind the box.
    void Inline(PageBox box, int width, int height)
    {
        if (m_x + width > m_right && m_x > m_left) NewLine();
        box.rect = RECT{m_x, m_y, m_x + width, m_y + height};
        m_boxes.push_back(box);
        m_lineHasText = false;
        m_x += width + 4;
        m_lineHeight = std::max(m_lineHeight, height);
    }

    void Image(const HtmlNode& node, const Style& style)
    {
        PageBox box;
        box.kind = PageBox::Kind::Image;
        // The key is the src exactly as written, the same one LoadImages stores. The box only
        // borrows the bitmap; m_images owns it.
        auto found = m_document.m_images.find(node.Attribute(L"src"));
        box.image = found == m_document.m_images.end() ? nullptr : found->second.get();
        int naturalWidth = box.image ? static_cast<int>(box.image->GetWidth()) : 0;
        int naturalHeight = box.image ? static_cast<int>(box.image->GetHeight()) : 0;
        box.href = style.href;
        box.onclick = style.onclick;
        box.id = style.id;
        // Each side falls back on its own, without keeping proportions: a 100 by 50 image with
        // width="200" becomes 200 by 50. An image that failed to load takes no room unless the
        // attributes give it some.
        Inline(box, AttributeInt(node, L"width", naturalWidth), AttributeInt(node, L"height", naturalHeight));
    }

    // The label is made of the button's direct text only; text inside nested tags is not used. A
    // surrounding link is not passed on, so a button reacts through onclick alone.
    void Button(const HtmlNode& node, const Style& style)
    {
        std::wstring label;
        for (const auto& child : node.children) {
            if (child->tag.empty()) label += child->text;
        }
        // For a label of nothing but blanks both searches give npos: the first erase then empties
        // the label, and the second starts at 0 and has nothing left to remove.
        label.erase(0, label.find_first_not_of(L" \t\r\n"));
        label.erase(label.find_last_not_of(L" \t\r\n") + 1);
        PageBox box;
        box.kind = PageBox::Kind::Button;
        box.text = label;
        box.font = m_document.FontIndex(style.size, style.bold, false);
        box.onclick = style.onclick;
        box.id = style.id;
        HGDIOBJ old = SelectObject(m_dc, m_document.Font(box.font));
        SIZE size{};
        GetTextExtentPoint32W(m_dc, label.c_str(), static_cast<int>(label.size()), &size);
        TEXTMETRICW metrics{};
        GetTextMetricsW(m_dc, &metrics);
        SelectObject(m_dc, old);
        Inline(box, size.cx + 24, metrics.tmHeight + 10);
    }

    void Rule()
    {
        NewLine();
        PageBox box;
        box.kind = PageBox::Kind::Rule;
        // One pixel of line with 4 above and 4 below, which makes the 9 added to m_y.
        box.rect = RECT{m_left, m_y + 4, m_right, m_y + 5};
        box.color = RGB(200, 200, 200);
        m_boxes.push_back(box);
        m_y += 9;
    }

    void LineBreak(const Style& style)
    {
        // An empty line has no height of its own, so without this a second br in a row would add
        // nothing. At the default size of 13 it adds 16 pixels.
        if (m_x == m_left && m_lineHeight == 0) m_lineHeight = style.size + 3;
        NewLine();
    }

    // Harmless to repeat: a second call adds a height of 0, so blocks, tables and Bottom call it
    // without checking whether a line is open.
    void NewLine()
    {
        m_y += m_lineHeight;
        m_x = m_left;
        m_lineHeight = 0;
        m_lineHasText = false;
    }

    const HtmlDocument& m_document;
    HDC m_dc;
    std::vector<PageBox>& m_boxes;
    int m_left;
    int m_right;
    int m_x;
    int m_y;
    int m_lineHeight = 0;
    bool m_lineHasText = false;
};

// ---- document ---------------------------------------------------------------------------------

HtmlDocument::HtmlDocument() = default;

HtmlDocument::~HtmlDocument() { Clear(); }

// Boxes point into m_images, so the two are always emptied together.
void HtmlDocument::Clear()
{
    m_root.reset();
    m_title.clear();
    m_scripts.clear();
    m_images.clear();
    m_boxes.clear();
    m_background = RGB(255, 255, 255);
    m_hasBackground = false;
    // Matches no usable width, so the next Layout runs even if the window has kept its size.
    m_layoutWidth = -1;
    m_contentHeight = 0;
}

// Images are fetched here and not during layout, which needs their natural sizes. The context is
// handed to fetchImage untouched.
void HtmlDocument::Parse(const std::wstring& html, ImageFetcher fetchImage, void* context)
{
    Clear();
    m_root = HtmlParser(html).Run();
    CollectHead(*m_root);
    LoadImages(*m_root, fetchImage, context);
}

// Walks the whole tree, not just the head, so scripts in the body are collected too, in document
// order.
void HtmlDocument::CollectHead(const HtmlNode& node)
{
    for (const auto& child : node.children) {
        // The first title that is not blank wins; later ones are ignored.
        if (child->tag == L"title" && m_title.empty()) {
            m_title = child->text;
            m_title.erase(0, m_title.find_first_not_of(L" \t\r\n"));
            m_title.erase(m_title.find_last_not_of(L" \t\r\n") + 1);
        } else if (child->tag == L"script") {
            m_scripts.push_back(child->text);
        } else if (child->tag == L"body" && ParseColour(child->Attribute(L"bgcolor"), m_background)) {
            m_hasBackground = true;
        }
        CollectHead(*child);
    }
}

void HtmlDocument::LoadImages(HtmlNode& node, ImageFetcher fetchImage, void* context)
{
    for (auto& child : node.children) {
        std::wstring source = child->tag == L"img" ? child->Attribute(L"src") : std::wstring();
        if (!source.empty() && !m_images.count(source)) {
            std::string bytes;
            std::unique_ptr<Gdiplus::Bitmap> image;
            if (fetchImage && fetchImage(context, source, bytes)) image = DecodeImage(bytes);
            // A failed fetch or decode is stored as null, so the same source is not asked for
            // again on this page.
            m_images[source] = std::move(image);
        }
        LoadImages(*child, fetchImage, context);
    }
}

namespace {

struct FontKey {
    int size;
    bool bold;
    bool underline;
};

// Every page's fonts, on the UI thread like every call of the library.
std::vector<FontKey> g_fontKeys;
// Runs parallel to g_fontKeys: an index means the same font in both, so they must grow and be
// cleared together.
std::vector<HFONT> g_fonts;  // owned, one per key

}  // namespace

// Finds the font for these attributes or creates it. Existing entries never move, so an index
// stays good until FreeSharedFonts.
int HtmlDocument::FontIndex(int size, bool bold, bool underline)
{
    for (size_t i = 0; i < g_fontKeys.size(); ++i) {
        if (g_fontKeys[i].size == size && g_fontKeys[i].bold == bold && g_fontKeys[i].underline == underline)
            return static_cast<int>(i);
    }
    g_fontKeys.push_back(FontKey{size, bold, underline});
    // The negative height asks GDI for the character height; a positive one would be taken as the
    // cell height, including internal leading.
    g_fonts.push_back(CreateFontW(-size, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, kFontFace));
    return static_cast<int>(g_fonts.size() - 1);
}

HFONT HtmlDocument::Font(int index) { return g_fonts[static_cast<size_t>(index)]; }

// Boxes laid out earlier keep their old indexes, so no such page may be painted afterwards unless
// it is laid out anew.
void HtmlDocument::FreeSharedFonts()
{
    for (HFONT font : g_fonts) DeleteObject(font);
    g_fonts.clear();
    g_fontKeys.clear();
}

// Does nothing when the width is unchanged, so it is cheap to call before every paint. A width of
// zero or less leaves the page without boxes.
void HtmlDocument::Layout(int width)
{
    if (width == m_layoutWidth) return;
    m_layoutWidth = width;
    m_boxes.clear();
    m_contentHeight = 0;
    if (!m_root || width <= 0) return;
    // A memory DC that matches the screen, used only to measure text; nothing is drawn on it.
    HDC dc = CreateCompatibleDC(nullptr);
    // Leaves 8 pixels free on every side: a width of 800 gives edges 8 and 792. The lower margin
    // is added to m_contentHeight below.
    Flow flow(*this, dc, m_boxes, 8, width - 8, 8);
    flow.Node(*m_root, Style());
    m_contentHeight = flow.Bottom() + 8;
    DeleteDC(dc);
}

// Draws the boxes of the last Layout, so that must have run for the current width. The given
// background is used only when the body named no colour.
void HtmlDocument::Paint(HDC dc, int width, int height, int scrollY, COLORREF background) const
{
    RECT all{0, 0, width, height};
    HBRUSH backgroundBrush = CreateSolidBrush(m_hasBackground ? m_background : background);
    FillRect(dc, &all, backgroundBrush);
    DeleteObject(backgroundBrush);
    // Lets fills show through behind the text. This mode and the text colour stay set on the
    // caller's DC.
    SetBkMode(dc, TRANSPARENT);
    Gdiplus::Graphics graphics(dc);
    for (const PageBox& box : m_boxes) {
        RECT rc = box.rect;
        OffsetRect(&rc, 0, -scrollY);
        // Skips boxes wholly outside the view. With scrollY 100, a box from 90 to 105 moves to -10
        // to 5 and is still drawn in part.
        if (rc.bottom < 0 || rc.top >= height) continue;
        switch (box.kind) {
        case PageBox::Kind::Fill:
        case PageBox::Kind::Rule: {
            HBRUSH brush = CreateSolidBrush(box.color);
            FillRect(dc, &rc, brush);
            DeleteObject(brush);
            break;
        }
        case PageBox::Kind::Text: {
            HGDIOBJ old = SelectObject(dc, Font(box.font));
            SetTextColor(dc, box.color);
            TextOutW(dc, rc.left, rc.top, box.text.c_str(), static_cast<int>(box.text.size()));
            SelectObject(dc, old);
            break;
        }
        case PageBox::Kind::Image:
            if (box.image) {
                // Stretches the bitmap to the box, whose size may come from the attributes.
                graphics.DrawImage(box.image, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                                   static_cast<INT>(rc.right - rc.left), static_cast<INT>(rc.bottom - rc.top));
            }
            break;
        case PageBox::Kind::Button: {
            HBRUSH face = CreateSolidBrush(RGB(230, 230, 230));
            FillRect(dc, &rc, face);
            DeleteObject(face);
            HBRUSH edge = CreateSolidBrush(RGB(150, 150, 150));
            FrameRect(dc, &rc, edge);
            DeleteObject(edge);
            HGDIOBJ old = SelectObject(dc, Font(box.font));
            SetTextColor(dc, RGB(0, 0, 0));
            DrawTextW(dc, box.text.c_str(), static_cast<int>(box.text.size()), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            SelectObject(dc, old);
            break;
        }
        }
    }
}

// Takes a point in page coordinates, so the caller adds the scroll offset first. The result is an
// index into m_boxes, good until the next layout, or -1 when no link or script lies there.
int HtmlDocument::HitTest(POINT pagePoint) const
{
    // Goes backwards so that of overlapping boxes the one painted last is found.
    for (size_t i = m_boxes.size(); i-- > 0;) {
        const PageBox& box = m_boxes[i];
        if ((box.href.empty() && box.onclick.empty()) || !PtInRect(&box.rect, pagePoint)) continue;
        return static_cast<int>(i);
    }
    return -1;
}

// An id is tried first, then the text of a button or link. When neither matches, rect is left as
// it was.
bool HtmlDocument::ElementRect(const std::wstring& idOrText, RECT& rect) const
{
    bool found = false;
    for (const PageBox& box : m_boxes) {
        if (box.id != idOrText) continue;
        // An element that wraps has one box per line, so their rectangles are joined: (8, 8, 100,
        // 24) and (8, 24, 60, 40) give (8, 8, 100, 40).
        rect = found ? RECT{std::min(rect.left, box.rect.left), std::min(rect.top, box.rect.top),
                            std::max(rect.right, box.rect.right), std::max(rect.bottom, box.rect.bottom)}
                     : box.rect;
        found = true;
    }
    if (found) return true;
    for (const PageBox& box : m_boxes) {
        std::wstring text = box.text;
        // Place joins a following space to its run, so link text can end in one that the caller
        // would not expect.
        text.erase(text.find_last_not_of(L' ') + 1);
        // The match is exact and per box, so a link broken over two lines is not found by its full
        // text.
        if ((box.kind == PageBox::Kind::Button || !box.href.empty()) && text == idOrText) {
            rect = box.rect;
            return true;
        }
    }
    return false;
}
