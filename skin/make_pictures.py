#!/usr/bin/env python3
"""Draws every picture of the Vexanor skin into a folder: one palette, anti-aliased shapes,
written as PNG with the standard library only, so every build gets the same bytes."""
import math
import os
import struct
import sys
import zlib

# The palette: the brand blue of the header, white pages, one warm accent for counts.
BLUE = (30, 120, 215)
BLUE_DARK = (18, 88, 175)
BLUE_LIGHT = (86, 160, 235)
WHITE = (255, 255, 255)
ACCENT = (255, 106, 26)
RED = (228, 62, 62)
GREEN = (40, 170, 90)
AMBER = (245, 166, 35)
GREY = (138, 148, 166)
PAGE = (244, 247, 251)

SS = 4  # supersampling per axis


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, rgb, a):
        if a <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        p = self.px[y * self.w + x]
        da = p[3] / 255.0
        sa = min(1.0, a)
        oa = sa + da * (1 - sa)
        for i in range(3):
            p[i] = int(round((rgb[i] * sa + p[i] * da * (1 - sa)) / oa)) if oa > 0 else 0
        p[3] = int(round(oa * 255))

    def shape(self, inside, rgb, alpha=1.0, box=None):
        """Fills the pixels where inside(x, y) holds, with coverage from SS x SS samples."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                if hits:
                    self.blend(x, y, rgb, alpha * hits / (SS * SS))

    def rrect(self, x0, y0, x1, y1, r, rgb, alpha=1.0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.shape(inside, rgb, alpha, (x0 - 1, y0 - 1, x1 + 1, y1 + 1))

    def circle(self, cx, cy, r, rgb, alpha=1.0):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, rgb, alpha, (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))

    def ring(self, cx, cy, r, width, rgb, alpha=1.0, gap=None):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if not (r - width / 2 <= d <= r + width / 2):
                return False
            if gap:
                ang = math.degrees(math.atan2(y - cy, x - cx)) % 360
                return not (gap[0] <= ang <= gap[1])
            return True
        self.shape(inside, rgb, alpha, (cx - r - width, cy - r - width, cx + r + width, cy + r + width))

    def line(self, ax, ay, bx, by, width, rgb, alpha=1.0):
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy or 1e-9

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
            px, py = ax + t * dx, ay + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
        pad = width + 1
        self.shape(inside, rgb, alpha, (min(ax, bx) - pad, min(ay, by) - pad, max(ax, bx) + pad, max(ay, by) + pad))

    def polygon(self, pts, rgb, alpha=1.0):
        def inside(x, y):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.shape(inside, rgb, alpha, (min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1))

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            rgb = tuple(int(round(top[i] + (bottom[i] - top[i]) * t)) for i in range(3))
            for x in range(self.w):
                self.px[y * self.w + x] = [rgb[0], rgb[1], rgb[2], 255]

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y * other.w + x]
                if p[3]:
                    self.blend(ox + x, oy + y, p[:3], p[3] / 255.0)

    def save(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                raw.extend(bytes(self.px[y * self.w + x]))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png)


def strip(frames):
    """Frames side by side, as the buttons and tab hovers read them."""
    w = sum(f.w for f in frames)
    out = Canvas(w, frames[0].h)
    x = 0
    for f in frames:
        out.paste(f, x, 0)
        x += f.w
    return out


def field(c, rim, inside, radius=4):
    """A box filling the canvas: a one-pixel rim, and inside it the field's colour."""
    c.rrect(0.5, 0.5, c.w - 0.5, c.h - 0.5, radius, rim)
    c.rrect(1.5, 1.5, c.w - 1.5, c.h - 1.5, radius - 1, inside)


def field_states(w, h, rims, disabled_inside, radius=4):
    """Four fields of w x h side by side (normal, hover, pressed or editing, disabled), each
    with its own rim: white inside, but for the disabled one."""
    frames = []
    for state, rim in enumerate(rims):
        c = Canvas(w, h)
        field(c, rim, WHITE if state != 3 else disabled_inside, radius)
        frames.append(c)
    return strip(frames)


def arrow_states(w, h, back, colours, arrow):
    """Four frames of w x h (normal, hover, pressed, disabled) of an arrow button: back(c, state)
    draws the button, then the arrow (a polygon) takes the state's colour."""
    frames = []
    for state in range(4):
        c = Canvas(w, h)
        back(c, state)
        c.polygon(arrow, colours[state])
        frames.append(c)
    return strip(frames)


def filled_buttons(w, h, fills, radius, glyph=None):
    """One rounded button of w x h a fill colour, side by side, each with the glyph drawn on it."""
    frames = []
    for fill in fills:
        c = Canvas(w, h)
        c.rrect(0.5, 0.5, w - 0.5, h - 0.5, radius, fill)
        if glyph:
            glyph(c)
        frames.append(c)
    return strip(frames)


# ---- Icons drawn in white on the header, 32 x 32 --------------------------------------------

def icon_home(c, rgb):
    c.polygon([(16, 5), (28, 15), (25, 15), (25, 27), (7, 27), (7, 15), (4, 15)], rgb)
    c.rrect(13.5, 19, 18.5, 27, 1, BLUE)


def icon_treasury(c, rgb):
    for (x, y) in [(5, 5), (17, 5), (5, 17)]:
        c.rrect(x, y, x + 10, y + 10, 2.5, rgb)
    c.circle(22, 22, 5.2, rgb)


def icon_uninstall(c, rgb):
    c.rrect(6, 8, 26, 11, 1, rgb)
    c.rrect(13, 5, 19, 8.5, 1, rgb)
    c.polygon([(8, 12), (24, 12), (22.5, 28), (9.5, 28)], rgb)
    for x in (12.5, 16, 19.5):
        c.line(x, 15, x, 25, 1.6, BLUE)


def icon_update(c, rgb):
    c.ring(16, 16, 10, 3.2, rgb, gap=(300, 340))
    c.polygon([(26.5, 5.5), (27.5, 14), (19, 12)], rgb)
    c.line(16, 21, 16, 11, 3, rgb)
    c.polygon([(11.5, 14), (16, 9), (20.5, 14)], rgb)


def icon_download(c, rgb, busy=False):
    c.line(16, 4, 16, 18, 3.4, rgb)
    c.polygon([(9, 14), (23, 14), (16, 22)], rgb)
    c.line(6, 21, 6, 27, 3, rgb)
    c.line(26, 21, 26, 27, 3, rgb)
    c.line(6, 27, 26, 27, 3, rgb)
    if busy:
        # Downloads going: the tray fills, in the icon's own colour. The count is the badge's
        # beside the tab; a mark of another colour here would sit on it.
        c.rrect(9, 23.5, 23, 26, 1, rgb)


def icon_search(c, rgb):
    c.ring(14, 14, 7.5, 3, rgb)
    c.line(19.5, 19.5, 26, 26, 3.6, rgb)


def tab_icon(draw, **kw):
    """Three frames for a main tab: normal, under the mouse, selected."""
    frames = []
    for alpha in (0.82, 1.0, 1.0):
        c = Canvas(32, 32)
        draw(c, WHITE, **kw) if kw else draw(c, WHITE)
        if alpha < 1.0:
            for p in c.px:
                p[3] = int(p[3] * alpha)
        frames.append(c)
    return strip(frames)


def single(draw, size=32, rgb=WHITE, **kw):
    c = Canvas(size, size)
    draw(c, rgb, **kw) if kw else draw(c, rgb)
    return c


# ---- Header buttons: 4 frames (normal, hover, pressed, disabled), 30 x 30 --------------------

def header_button(glyph):
    frames = []
    for state in range(4):
        c = Canvas(30, 30)
        if state == 1:
            c.rrect(0, 0, 30, 30, 4, WHITE, 0.18)
        elif state == 2:
            c.rrect(0, 0, 30, 30, 4, BLUE_DARK, 0.6)
        glyph(c, 0.45 if state == 3 else 1.0)
        frames.append(c)
    return strip(frames)


def glyph_min(c, a):
    c.line(9, 16, 21, 16, 2, WHITE, a)


def glyph_close(c, a):
    c.line(10, 10, 20, 20, 2, WHITE, a)
    c.line(20, 10, 10, 20, 2, WHITE, a)


def glyph_menu(c, a):
    for y in (10, 15, 20):
        c.line(9, y, 21, y, 2, WHITE, a)


def glyph_back(c, a):
    c.line(18, 8, 11, 15, 2.4, WHITE, a)
    c.line(11, 15, 18, 22, 2.4, WHITE, a)


def badge():
    """Normal, hover, pressed, disabled (22 x 18). A badge with nothing to count is disabled
    and shows nothing, rather than an empty blob beside its tab."""
    frames = []
    for state in range(4):
        c = Canvas(22, 18)
        if state != 3:
            c.rrect(0.5, 0.5, 21.5, 17.5, 8.5, ACCENT if state != 2 else RED)
        frames.append(c)
    return strip(frames)


def hover_and_selected(w, h, rgb, washes, marker, inset=0, radius=0):
    """Two frames of w x h for a tab: under the mouse, a light wash of rgb; selected, a stronger
    wash and a solid marker (x0, y0, x1, y1, corner radius). washes: the two alphas."""
    frames = []
    for wash in washes:
        c = Canvas(w, h)
        c.rrect(inset, inset, w - inset, h - inset, radius, rgb, wash)
        frames.append(c)
    frames[1].rrect(*marker, rgb)
    return strip(frames)


def tab_hover():
    """The main tabs (80 x 64)."""
    return hover_and_selected(80, 64, WHITE, (0.14, 0.26), (22, 58, 58, 61, 1.5), inset=2, radius=6)


def category_hover():
    """The library's category strip (150 x 36)."""
    return hover_and_selected(150, 36, BLUE, (0.08, 0.14), (0, 0, 4, 36, 0))


def text_button():
    """A filled action button, 4 frames of 96 x 32."""
    return filled_buttons(96, 32, (BLUE, BLUE_LIGHT, BLUE_DARK, GREY), 5)


def edit_frame():
    """An edit's four frames (normal, hover, editing, disabled), 40 x 30 each."""
    return field_states(40, 30, (GREY, BLUE_LIGHT, BLUE, GREY), WHITE, 3.5)


def page_arrow(left):
    """A tab-strip page button, 4 frames of 24 x 24: an arrow in a ring of its colour."""
    colours = (BLUE, BLUE_LIGHT, BLUE_DARK, GREY)
    arrow = [(14.5, 6.5), (7.5, 12), (14.5, 17.5)] if left else [(9.5, 6.5), (16.5, 12), (9.5, 17.5)]
    return arrow_states(24, 24, lambda c, state: c.ring(12, 12, 10.5, 1.5, colours[state]), colours, arrow)


def subtab_hover():
    """The installed page's category strip (70 x 32)."""
    return hover_and_selected(70, 32, BLUE, (0.08, 0.12), (8, 29, 62, 32, 1))


def tab_download_hover():
    """The downloads page's tabs (120 x 40)."""
    return hover_and_selected(120, 40, BLUE, (0.08, 0.12), (16, 36, 104, 40, 1.5))


def search_box():
    """The header's search box, four frames of 40 x 28 (normal, hover, editing, disabled),
    stretched over the box: a white field with a thin rim that lights up under the mouse."""
    return field_states(40, 28, ((200, 218, 240), BLUE_LIGHT, BLUE_DARK, (214, 218, 226)), (240, 242, 246))


def search_button():
    """The magnifier at the search box's right end, four frames of 24 x 24 (normal, hover,
    pressed, disabled); pressing it searches."""
    frames = []
    for state, colour in enumerate((GREY, BLUE, BLUE_DARK, (200, 204, 212))):
        c = Canvas(24, 24)
        if state in (1, 2):
            c.circle(12, 12, 11, BLUE, 0.10 if state == 1 else 0.18)
        c.ring(10.5, 10.5, 5.5, 2, colour)
        c.line(14.5, 14.5, 19, 19, 2.4, colour)
        frames.append(c)
    return strip(frames)


def header(width=900, height=96):
    """A see-through shade over the window background the user chose: it darkens towards the
    tab strip, so white titles stay readable on light colours too, and lets the choice show."""
    c = Canvas(width, height)
    for y in range(height):
        a = 0.10 + 0.14 * y / (height - 1)
        for x in range(width):
            c.blend(x, y, (0, 20, 60), a)
    # soft circles give the band some depth without drawing attention
    for (x, y, r, a) in [(760, -20, 120, 0.07), (860, 80, 90, 0.06), (120, 110, 140, 0.05)]:
        c.circle(x, y, r, WHITE, a)
    return c


def window_border(size=12):
    """The frame of a white dialog: one grey line round the edge, see-through inside."""
    c = Canvas(size, size)
    for i in range(size):
        for (x, y) in ((i, 0), (i, size - 1), (0, i), (size - 1, i)):
            c.px[y * size + x] = [168, 178, 194, 255]
    return c


def logo(size=32):
    c = Canvas(size, size)
    s = size / 32.0
    c.rrect(1 * s, 1 * s, 31 * s, 31 * s, 7 * s, WHITE)
    c.polygon([(7 * s, 8 * s), (12 * s, 8 * s), (16 * s, 20 * s), (20 * s, 8 * s), (25 * s, 8 * s), (18.5 * s, 25 * s), (13.5 * s, 25 * s)], BLUE)
    return c


def message_icon(kind):
    c = Canvas(40, 40)
    colour = {"INFO": BLUE, "QUESTION": BLUE, "WARN": AMBER, "ERROR": RED, "CHECK": GREEN}[kind]
    if kind == "WARN":
        c.polygon([(20, 3), (38, 36), (2, 36)], colour)
        c.line(20, 14, 20, 25, 3.4, WHITE)
        c.circle(20, 30.5, 2, WHITE)
        return c
    c.circle(20, 20, 18, colour)
    if kind == "INFO":
        c.circle(20, 11.5, 2.4, WHITE)
        c.line(20, 17, 20, 29, 3.6, WHITE)
    elif kind == "QUESTION":
        c.ring(20, 15, 5.5, 3.2, WHITE, gap=(100, 190))
        c.line(20, 20.5, 20, 24, 3.2, WHITE)
        c.circle(20, 29.5, 2.2, WHITE)
    elif kind == "ERROR":
        c.line(13, 13, 27, 27, 3.6, WHITE)
        c.line(27, 13, 13, 27, 3.6, WHITE)
    else:
        c.line(11, 21, 17.5, 27, 3.6, WHITE)
        c.line(17.5, 27, 29, 14, 3.6, WHITE)
    return c


def empty_state(draw):
    """A large, quiet picture for pages that have nothing to show yet (96 x 96)."""
    c = Canvas(96, 96)
    c.circle(48, 48, 46, BLUE, 0.10)
    inner = Canvas(32, 32)
    draw(inner, BLUE_LIGHT)
    big = Canvas(96, 96)
    for y in range(96):
        for x in range(96):
            p = inner.px[(y // 3) * 32 + (x // 3)]
            if p[3]:
                big.blend(x, y, p[:3], p[3] / 255.0)
    c.paste(big, 0, 0)
    return c


# ---- Software rows: scores, action buttons, paging ------------------------------------------

def star(c, cx, cy, r, rgb, alpha=1.0):
    pts = []
    for i in range(10):
        radius = r if i % 2 == 0 else r * 0.45
        angle = math.radians(-90 + 36 * i)
        pts.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    c.polygon(pts, rgb, alpha)


def score_bar(filled):
    """Five stars in 62 x 13, the first `filled` tenths of the width in amber."""
    c = Canvas(62, 13)
    for i in range(5):
        star(c, 6.2 + i * 12.4, 6.8, 6.0, (214, 220, 230))
    lit = Canvas(62, 13)
    for i in range(5):
        star(lit, 6.2 + i * 12.4, 6.8, 6.0, AMBER)
    edge = 62 * filled / 10.0
    for y in range(13):
        for x in range(62):
            p = lit.px[y * 62 + x]
            cover = max(0.0, min(1.0, edge - x))
            if p[3] and cover > 0:
                c.blend(x, y, p[:3], p[3] / 255.0 * cover)
    return c


def small_action(glyph, rgb):
    """Three frames of 16 x 16: normal, under the mouse, pressed."""
    frames = []
    for state in range(3):
        c = Canvas(16, 16)
        colour = rgb if state == 0 else (BLUE_DARK if state == 2 else BLUE_LIGHT)
        c.circle(8, 8, 7.6, colour)
        glyph(c)
        frames.append(c)
    return strip(frames)


def glyph_play(c):
    c.polygon([(6, 4.5), (12, 8), (6, 11.5)], WHITE)


def glyph_pause(c):
    c.rrect(5, 4.5, 7, 11.5, 0.5, WHITE)
    c.rrect(9, 4.5, 11, 11.5, 0.5, WHITE)


def glyph_cross(c):
    c.line(5.5, 5.5, 10.5, 10.5, 1.8, WHITE)
    c.line(10.5, 5.5, 5.5, 10.5, 1.8, WHITE)


def row_button(glyph, rgb):
    """Three frames of 90 x 32 for the big button of a software row: a pill with its sign."""
    lighter = tuple(min(255, int(v * 1.12)) for v in rgb)
    darker = tuple(int(v * 0.82) for v in rgb)
    return filled_buttons(90, 32, (rgb, lighter, darker), 15.5, glyph)


def sign_download(c):
    c.line(45, 8, 45, 19, 3, WHITE)
    c.polygon([(39, 16), (51, 16), (45, 23)], WHITE)
    c.line(36, 25, 54, 25, 2.4, WHITE)


def sign_setup(c):
    c.rrect(37, 9, 53, 25, 2, WHITE)
    c.line(41, 17, 44.5, 20.5, 2.4, GREEN)
    c.line(44.5, 20.5, 50, 13, 2.4, GREEN)


def sign_open(c):
    c.ring(45, 16, 8.5, 2.4, WHITE)
    c.polygon([(42, 11.5), (50, 16), (42, 20.5)], WHITE)


def sign_update(c):
    c.line(45, 24, 45, 12, 3, WHITE)
    c.polygon([(38.5, 15), (45, 7.5), (51.5, 15)], WHITE)


def sign_uninstall(c):
    c.rrect(37.5, 8.5, 52.5, 11, 1, WHITE)
    c.rrect(42.5, 6, 47.5, 9, 1, WHITE)
    c.polygon([(39, 12), (51, 12), (49.8, 25), (40.2, 25)], WHITE)


def page_button():
    """Four frames of 28 x 24 behind a page number: normal, hover, pressed, disabled."""
    frames = []
    for state in range(4):
        c = Canvas(28, 24)
        if state == 0:
            field(c, (222, 228, 238), WHITE)
        elif state == 1:
            field(c, BLUE_LIGHT, (236, 244, 253))
        elif state == 2:
            field(c, BLUE, (220, 235, 250))
        else:
            c.rrect(0.5, 0.5, 27.5, 23.5, 4, (236, 238, 242))
        frames.append(c)
    return strip(frames)


def wide_page_button():
    """Four frames of 56 x 24 for "previous ten" and "next ten"."""
    return field_states(56, 24, ((222, 228, 238), BLUE_LIGHT, BLUE, (236, 238, 242)), (246, 247, 249))


def strip_arrow(up):
    """Four frames of 60 x 22 for the category strip's arrows."""
    backs = ((232, 238, 246), (214, 230, 248), (196, 218, 244), (240, 242, 246))
    arrow = [(23, 14), (30, 7), (37, 14)] if up else [(23, 8), (30, 15), (37, 8)]
    return arrow_states(60, 22, lambda c, state: c.rrect(0.5, 0.5, 59.5, 21.5, 4, backs[state]), (BLUE, BLUE, BLUE, GREY), arrow)


def sort_box():
    """Four frames of 40 x 26, stretched over the sort box: normal, hover, focused, disabled."""
    return field_states(40, 26, ((200, 208, 220), BLUE_LIGHT, BLUE, (226, 228, 232)), (244, 245, 247))


def sort_drop():
    frames = []
    for state in range(4):
        c = Canvas(20, 20)
        colour = [GREY, BLUE, BLUE_DARK, (200, 204, 212)][state]
        c.polygon([(5, 8), (15, 8), (10, 14)], colour)
        frames.append(c)
    return strip(frames)


def scroll_vertical(width=8, part=8):
    """The lists' vertical bar: four frames side by side (track, thumb normal, under the mouse,
    dragged), each cut into top cap, middle and bottom cap, as the bar reads them."""
    frames = []
    for state in range(4):
        c = Canvas(width, 3 * part)
        colour, alpha = [((226, 231, 238), 1.0), ((188, 197, 210), 1.0), (BLUE_LIGHT, 1.0), (BLUE, 1.0)][state]
        inset = 0.5 if state == 0 else 1.0
        c.rrect(inset, 0.5, width - inset, 3 * part - 0.5, width / 2 - inset, colour, alpha)
        frames.append(c)
    return strip(frames)


def default_soft_icon():
    c = Canvas(48, 48)
    c.rrect(1, 1, 47, 47, 10, BLUE)
    inner = logo(32)
    c.paste(inner, 8, 8)
    return c


def software_pictures(out):
    base = os.path.join(out, "skins", "Vexanor")
    point = os.path.join(base, "point")
    # Both sets are chosen by the same index (the score divided by 10): "Score_%d" and the
    # range named for that index show the same stars, the range's upper end in half stars.
    for n in range(11):
        score_bar(min(n + 1, 10)).save(os.path.join(point, "Score_%d.png" % n))
    for n in range(10):
        score_bar(n + 1).save(os.path.join(point, "%d-%d.png" % (n * 10 + 1, n * 10 + 10)))
    default = os.path.join(base, "default")
    small_action(glyph_play, GREEN).save(os.path.join(default, "QELD_BEGIN.png"))
    small_action(glyph_cross, RED).save(os.path.join(default, "QELD_DEL.png"))
    small_action(glyph_pause, AMBER).save(os.path.join(default, "QELD_PAUSE.png"))
    row_button(sign_setup, GREEN).save(os.path.join(default, "SETUP_QELD.png"))
    row_button(sign_open, BLUE).save(os.path.join(default, "OPEN_SOFT.png"))
    row_button(sign_update, AMBER).save(os.path.join(default, "SOFT_UPDATE.png"))
    row_button(sign_download, BLUE).save(os.path.join(default, "ONE_KEY_SETUP.png"))
    row_button(sign_update, GREEN).save(os.path.join(default, "ONE_KEYUPDATE.png"))
    row_button(sign_uninstall, RED).save(os.path.join(default, "SOFT_UNINSTALL.png"))
    score_bar(0).save(os.path.join(point, "00.png"))
    page_button().save(os.path.join(base, "page_button.png"))
    wide_page_button().save(os.path.join(base, "page_wide.png"))
    strip_arrow(True).save(os.path.join(base, "strip_up.png"))
    strip_arrow(False).save(os.path.join(base, "strip_down.png"))
    sort_box().save(os.path.join(base, "sort_box.png"))
    sort_drop().save(os.path.join(base, "sort_drop.png"))
    default_soft_icon().save(os.path.join(out, "skins", "icon", "vexanor.png"))
# ---- Window backgrounds of the skin chooser ("SKIN_PIC_n"), 360 x 240 ------------------------

SKIN_BACKGROUNDS = [
    ((86, 160, 235), (30, 120, 215)),
    ((120, 200, 170), (30, 140, 120)),
    ((250, 190, 120), (225, 110, 70)),
    ((150, 130, 220), (80, 70, 170)),
]


def skin_background(top, bottom):
    c = Canvas(360, 240)
    c.gradient(top, bottom)
    c.circle(300, 20, 70, WHITE, 0.08)
    c.circle(40, 230, 60, WHITE, 0.06)
    return c


def glyph_skin(c, a):
    """A shirt, the usual sign for changing the look."""
    c.polygon([(10, 8), (13, 7), (15, 9), (17, 9), (19, 7), (22, 8), (24, 12), (21, 13), (21, 22), (11, 22), (11, 13), (8, 12)], WHITE, a)


# ---- The upgrade dialog ("skins\upgrade\"), 360 x 230 ----------------------------------------

def upgrade_background(band):
    c = Canvas(360, 230, (255, 255, 255, 255))
    for y in range(36):
        t = y / 35.0
        rgb = tuple(int(round(band[0][i] + (band[1][i] - band[0][i]) * t)) for i in range(3))
        for x in range(360):
            c.px[y * 360 + x] = [rgb[0], rgb[1], rgb[2], 255]
    for x in range(360):
        for y in (0, 229):
            c.px[y * 360 + x] = [200, 208, 220, 255]
    for y in range(230):
        for x in (0, 359):
            c.px[y * 360 + x] = [200, 208, 220, 255]
    return c


def upgrade_icon(kind):
    c = Canvas(48, 48)
    if kind == "warning":
        c.polygon([(24, 3), (46, 43), (2, 43)], AMBER)
        c.line(24, 17, 24, 30, 4, WHITE)
        c.circle(24, 36.5, 2.4, WHITE)
        return c
    c.circle(24, 24, 22, GREEN if kind == "yes" else BLUE)
    if kind == "yes":
        c.line(13, 25, 21, 33, 4.4, WHITE)
        c.line(21, 33, 36, 16, 4.4, WHITE)
    else:
        c.line(24, 11, 24, 29, 4.4, WHITE)
        c.polygon([(15, 25), (33, 25), (24, 35)], WHITE)
        c.line(13, 37, 35, 37, 3.4, WHITE)
    return c


def scanning():
    """Eight frames of a turning ring, 48 x 48 each."""
    frames = []
    for i in range(8):
        c = Canvas(48, 48)
        c.ring(24, 24, 17, 5, BLUE, 0.18)
        start = (i * 45) % 360
        for k in range(6):
            ang = math.radians(start + k * 15)
            c.circle(24 + 17 * math.cos(ang), 24 + 17 * math.sin(ang), 3.2, BLUE, 0.35 + k * 0.13)
        frames.append(c)
    return strip(frames)


def upgrade_button(glyph, colour):
    """The main button of the upgrade dialog, 4 frames of 110 x 32; its glyph says what it does."""
    shades = {BLUE: (BLUE, BLUE_LIGHT, BLUE_DARK), GREEN: (GREEN, (70, 195, 120), (30, 140, 70)), GREY: (GREY, (160, 170, 186), (110, 120, 140))}[colour]
    return filled_buttons(110, 32, shades + (GREY,), 5, glyph)


def button_glyph_cancel(c):
    c.line(49, 10, 61, 22, 2.6, WHITE)
    c.line(61, 10, 49, 22, 2.6, WHITE)


def button_glyph_upgrade(c):
    c.line(55, 24, 55, 10, 3, WHITE)
    c.polygon([(48, 15), (55, 7), (62, 15)], WHITE)


def button_glyph_background(c):
    c.line(47, 12, 55, 20, 2.8, WHITE)
    c.line(55, 20, 63, 12, 2.8, WHITE)
    c.line(47, 24, 63, 24, 2.4, WHITE)


def button_glyph_confirm(c):
    c.line(47, 16, 53, 22, 3, WHITE)
    c.line(53, 22, 64, 10, 3, WHITE)


def upgrade_pictures(out):
    folder = os.path.join(out, "skins", "upgrade")
    upgrade_background((BLUE_LIGHT, BLUE)).save(os.path.join(folder, "bkgnd.png"))
    upgrade_background(((250, 190, 90), AMBER)).save(os.path.join(folder, "bkgnd_warning.png"))
    for kind in ("yes", "warning", "download"):
        upgrade_icon(kind).save(os.path.join(folder, "icon_%s.png" % kind))
    upgrade_button(button_glyph_cancel, GREY).save(os.path.join(folder, "bt_cancel.png"))
    upgrade_button(button_glyph_upgrade, BLUE).save(os.path.join(folder, "bt_upgrade.png"))
    upgrade_button(button_glyph_background, BLUE).save(os.path.join(folder, "bt_upgrade_bkgnd.png"))
    upgrade_button(button_glyph_confirm, GREEN).save(os.path.join(folder, "bt_confirm.png"))
    scanning().save(os.path.join(folder, "scanning.png"))


def skin_pictures(out):
    base = os.path.join(out, "skins", "Vexanor")
    for index, (top, bottom) in enumerate(SKIN_BACKGROUNDS):
        skin_background(top, bottom).save(os.path.join(base, "skin", "bg_%d.png" % index))
    header_button(glyph_skin).save(os.path.join(base, "btn_skin.png"))


def main(out):
    base = os.path.join(out, "skins", "Vexanor")
    header().save(os.path.join(base, "bg_header.png"))
    window_border().save(os.path.join(base, "window_border.png"))
    tab_hover().save(os.path.join(base, "tab_hover.png"))
    category_hover().save(os.path.join(base, "category_hover.png"))
    badge().save(os.path.join(base, "badge.png"))
    text_button().save(os.path.join(base, "button_blue.png"))
    search_box().save(os.path.join(base, "search_box.png"))
    search_button().save(os.path.join(base, "search_button.png"))
    edit_frame().save(os.path.join(base, "edit_frame.png"))
    for name, glyph in [("btn_min", glyph_min), ("btn_close", glyph_close), ("btn_menu", glyph_menu), ("btn_back", glyph_back)]:
        header_button(glyph).save(os.path.join(base, name + ".png"))
    icons = os.path.join(base, "icon")
    tab_icon(icon_home).save(os.path.join(icons, "tab_home.png"))
    tab_icon(icon_treasury).save(os.path.join(icons, "tab_treasury.png"))
    tab_icon(icon_uninstall).save(os.path.join(icons, "tab_uninstall.png"))
    tab_icon(icon_update).save(os.path.join(icons, "tab_update.png"))
    tab_icon(icon_search).save(os.path.join(icons, "tab_search.png"))
    tab_icon(icon_download).save(os.path.join(icons, "qeld_ico_17.png"))
    tab_icon(icon_download, busy=True).save(os.path.join(icons, "qeld_ico_18.png"))
    single(icon_search, size=32, rgb=GREY).save(os.path.join(icons, "search_glass.png"))
    for name, draw in [("empty_uninstall", icon_uninstall), ("empty_update", icon_update), ("empty_download", icon_download), ("empty_search", icon_search)]:
        empty_state(draw).save(os.path.join(base, name + ".png"))
    logo(32).save(os.path.join(base, "logo.png"))
    scroll_vertical().save(os.path.join(base, "scroll_v.png"))
    page_arrow(True).save(os.path.join(base, "page_up.png"))
    page_arrow(False).save(os.path.join(base, "page_down.png"))
    subtab_hover().save(os.path.join(base, "subtab_hover.png"))
    tab_download_hover().save(os.path.join(base, "tab_download_hover.png"))
    logo(24).save(os.path.join(base, "logo_small.png"))
    for kind in ("INFO", "QUESTION", "WARN", "ERROR", "CHECK"):
        message_icon(kind).save(os.path.join(base, "msg", "icon_%s.png" % kind.lower()))
    software_pictures(out)
    skin_pictures(out)
    upgrade_pictures(out)


if __name__ == "__main__":
    main(sys.argv[1])
