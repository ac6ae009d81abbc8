#!/usr/bin/env python3
"""Writes the demo catalogue of the Vexanor_Fun.dll stand-in: catalogue.xml and the icons it
names. Deterministic: the same bytes on every run, so builds and tests can rely on it.

usage: make_catalogue.py <output folder>
  <out>/VexanorFun/catalogue.xml
  <out>/skins/icon/soft/<id>.png, <out>/skins/icon/local/<id>.png
"""
import os
import struct
import sys
import zlib
from xml.sax.saxutils import quoteattr

SOFT_COUNT = 300
FIRST_ID = 1001
FIRST_LOCAL_ID = 9001
ALL_CATEGORY_ID = 1
INSTALLED_CATEGORY_ID = 100

# (id, Chinese name, English word for file names, Chinese kind of program)
CATEGORIES = [
    (2, "聊天工具", "Chat", "聊天软件"),
    (3, "浏览器", "Browser", "浏览器"),
    (4, "视频播放", "Player", "视频播放器"),
    (5, "音乐软件", "Music", "音乐播放器"),
    (6, "图形图像", "Image", "图片编辑器"),
    (7, "办公软件", "Office", "办公套件"),
    (8, "输入法", "Input", "输入法"),
    (9, "安全杀毒", "Guard", "安全卫士"),
    (10, "下载工具", "Fetch", "下载器"),
    (11, "压缩刻录", "Zip", "压缩工具"),
    (12, "系统工具", "System", "系统优化工具"),
    (13, "编程开发", "Code", "开发工具"),
    (14, "游戏娱乐", "Game", "游戏平台"),
]

SYLLABLES_A = ["Zen", "Qui", "Lumo", "Brio", "Vela", "Orbi", "Kite", "Nova", "Pix", "Tao",
               "Miro", "Sola", "Rune", "Yuki", "Fenn", "Dax"]
SYLLABLES_B = ["to", "ck", "ra", "lix", "max", "net", "lo", "ver", "sy", "da", "go", "ne"]
ADJECTIVES = ["小巧快速", "功能强大", "免费好用", "简洁清爽", "稳定可靠", "广受欢迎"]
FEATURES = ["Unicode 与中文界面", "one-click setup", "自动更新", "dark mode 深色主题",
            "多标签 Tabs", "portable mode 绿色版", "cloud sync 云同步", "插件 Plug-ins"]
WHATS_NEW = ["新增 Dark mode 深色主题", "修复若干崩溃问题", "启动速度提升 30%",
             "Improved download speed", "支持 Windows 11", "界面全新设计"]

LOCAL_PROGRAMS = [
    ("HP LaserJet 打印机驱动", "惠普打印机驱动程序 Driver 5.2"),
    ("Realtek 声卡驱动", "Realtek High Definition Audio 6.0"),
    ("Microsoft Visual C++ 2015 运行库", "Microsoft Corporation 14.0.24215"),
    ("NVIDIA 显卡控制面板", "NVIDIA Control Panel 8.1"),
    ("公司内部报销系统", "Expense Client 1.3 企业版"),
    ("Intel 芯片组工具", "Intel Chipset Device Software 10.1"),
    ("本地备份助手", "Backup Helper 2.0"),
    ("Logitech 鼠标设置", "Logitech Options 9.4"),
    ("银行安全控件", "Online Banking Security 3.1"),
    ("DirectX 运行库", "Microsoft DirectX 9.0c"),
]


class Lcg:
    """Small deterministic generator, independent of Python's random module."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self, bound):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.state >> 8) % bound


def name_hash(name):
    """FNV-1a over the UTF-16 units of a name, as the loopback server's installer rule."""
    value = 2166136261
    for unit in struct.unpack("<%dH" % len(name), name.encode("utf-16-le")):
        value ^= unit
        value = (value * 16777619) & 0xFFFFFFFF
    return value


def installer_size(name):
    return 65536 + name_hash(name) % (2 * 1024 * 1024 - 65536)


def png(width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def icon(seed):
    """A 48x48 rounded tile in a colour of its own with one of four white marks."""
    rng = Lcg(seed)
    colour = (60 + rng.next(160), 60 + rng.next(160), 60 + rng.next(160))
    mark = rng.next(4)
    size, radius = 48, 10

    def inside_tile(x, y):
        cx = min(max(x, radius), size - 1 - radius)
        cy = min(max(y, radius), size - 1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius

    def on_mark(x, y):
        dx, dy = x - 23.5, y - 23.5
        if mark == 0:
            return dx * dx + dy * dy <= 121
        if mark == 1:
            return abs(dx) + abs(dy) <= 13
        if mark == 2:
            return abs(dx) <= 12 and (abs(dy) <= 3 or abs(dy + 9) <= 2 or abs(dy - 9) <= 2)
        return abs(dx) <= 3 or abs(dy) <= 3 and abs(dx) <= 12

    def pixel(x, y):
        if not inside_tile(x, y):
            return (0, 0, 0, 0)
        if on_mark(x, y):
            return (255, 255, 255, 255)
        return colour + (255,)

    return png(size, size, pixel)


def build_software():
    rng = Lcg(20240601)
    software = []
    for index in range(SOFT_COUNT):
        soft_id = FIRST_ID + index
        category = CATEGORIES[index % len(CATEGORIES)]
        brand = SYLLABLES_A[rng.next(len(SYLLABLES_A))] + SYLLABLES_B[rng.next(len(SYLLABLES_B))]
        version = "%d.%d.%d" % (1 + rng.next(12), rng.next(10), rng.next(100))
        file_name = "%s%s_%d.exe" % (brand, category[2], soft_id)
        folder = "download/throttled/" if index % 7 == 3 else "download/"
        software.append({
            "id": soft_id,
            "word": 0x10000 + soft_id,
            "category": category[0],
            "score": 40 + rng.next(61),
            "flags": 0,
            "size": installer_size(file_name),
            "time": 1577836800 + index * 259200 + rng.next(86400),
            "downloads": 1000 + rng.next(5000000),
            "url": folder + file_name,
            "icon": "skins\\icon\\soft\\%d.png" % soft_id,
            "name": "%s %s" % (brand, category[3]),
            "description": "%s 是一款%s的%s，支持 %s。Version %s" % (
                brand, ADJECTIVES[rng.next(len(ADJECTIVES))], category[3],
                FEATURES[rng.next(len(FEATURES))], version),
            "version": version,
        })
    return software


def write_catalogue(path, software):
    lines = ['<?xml version="1.0" encoding="utf-8"?>',
             '<vexanorfun readyListMs="500" readyHomeMs="1000" asyncCallbacks="1" callbackDelayMs="1000"'
             ' installedCategoryId="%d" installedCategoryName="全部软件">' % INSTALLED_CATEGORY_ID,
             "  <categories>",
             '    <category id="%d" name="全部软件" all="1"/>' % ALL_CATEGORY_ID]
    for category in CATEGORIES:
        lines.append('    <category id="%d" name=%s/>' % (category[0], quoteattr(category[1])))
    lines.append("  </categories>")
    lines.append("  <software>")
    for soft in software:
        lines.append(
            '    <soft id="%(id)d" word="%(word)d" category="%(category)d" score="%(score)d" flags="%(flags)d"'
            ' size="%(size)d" time="%(time)d" downloads="%(downloads)d"' % soft
            + " url=%s icon=%s name=%s description=%s/>" % (
                quoteattr(soft["url"]), quoteattr(soft["icon"]), quoteattr(soft["name"]),
                quoteattr(soft["description"])))
    lines.append("  </software>")

    # Every tenth program is installed (each themed category gets some), and a local program
    # after every third of them; every second installed program has an update.
    lines.append("  <installed>")
    installed = [soft for index, soft in enumerate(software) if index % 10 == 0]
    local_index = 0
    for position, soft in enumerate(installed):
        lines.append('    <program id="%d" text=%s/>' % (soft["id"], quoteattr("已安装版本 " + soft["version"])))
        if position % 3 == 2 and local_index < len(LOCAL_PROGRAMS):
            name, text = LOCAL_PROGRAMS[local_index]
            local_id = FIRST_LOCAL_ID + local_index
            lines.append('    <local id="%d" flags="%d" name=%s text=%s icon=%s/>' % (
                local_id, 0x8001, quoteattr(name), quoteattr(text),
                quoteattr("skins\\icon\\local\\%d.png" % local_id)))
            local_index += 1
    lines.append("  </installed>")

    lines.append("  <updates>")
    rng = Lcg(77)
    for position, soft in enumerate(installed[::2]):
        news = "</br>".join("%d. %s" % (n + 1, WHATS_NEW[rng.next(len(WHATS_NEW))]) for n in range(3))
        lines.append('    <update id="%d" official="%d" version=%s whatsnew=%s/>' % (
            soft["id"], 0 if position % 3 == 0 else 1, quoteattr(soft["version"]), quoteattr(news)))
    lines.append("  </updates>")
    lines.append("</vexanorfun>")
    write_if_changed(path, ("\n".join(lines) + "\n").encode("utf-8"))


def write_if_changed(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, "rb") as existing:
            if existing.read() == data:
                return
    with open(path, "wb") as out:
        out.write(data)


def main():
    out = sys.argv[1]
    software = build_software()
    write_catalogue(os.path.join(out, "VexanorFun", "catalogue.xml"), software)
    for soft in software:
        write_if_changed(os.path.join(out, "skins", "icon", "soft", "%d.png" % soft["id"]), icon(soft["id"]))
    for index in range(len(LOCAL_PROGRAMS)):
        local_id = FIRST_LOCAL_ID + index
        write_if_changed(os.path.join(out, "skins", "icon", "local", "%d.png" % local_id), icon(local_id))


if __name__ == "__main__":
    main()
