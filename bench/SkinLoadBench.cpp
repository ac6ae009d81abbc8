// Skin loading through the framework against the bare minimum of work on the same package.
//
// A package of about 200 files (dialog XML and PNG pictures) is generated in a temporary
// folder. The framework path opens it through DuiSystem, reads the resource list, loads every
// dialog by its table name and every picture by its image-table file. The baseline reads the
// same file, walks the zip directory, inflates each entry with zlib, checks its CRC-32 as any
// unzip does, and hands it straight to pugixml (the same options as the framework's package
// parse) or GDI+. The two take turns round by round; each phase's ratio is the median of the
// rounds' ratios.
//
// The phases hold the same work on both sides: opening reads the package's directory and the
// resource list into name tables; the dialogs are inflated and parsed; the pictures inflated
// and decoded. Both sides read the package by entry through a file handle kept open: the end
// record and the directory once (the framework with one read of the file's last 64 KB, the raw
// side with one read for the end record and one for the directory), then the entries' local
// headers and data when they are taken out (the framework through its block read ahead, the
// raw side with one positioned read of the span that a phase's entries lie in). The framework alone also looks for loose files on
// disk first, and keeps an index of the entries by name. "open" is the package alone
// (DuiSystem::OpenResourcePackage, again on a live framework, against a raw opening right
// before or after it); "start" is the whole construction of the framework object, which also
// starts its task thread and joins its control layers.
// The parts below the phases tell where a difference comes from: the dialogs' inflating (with
// the CRC-32) and their parsing, measured apart on both sides. The pictures come last: after
// their decoding the heap has no free memory left, and every extracted entry the framework
// keeps costs page faults of fresh memory (as a raw unzip keeping its entries pays as well,
// about twice as much with a buffer for each), which would swamp the rest.
//
//   SkinLoadBench.exe [rounds]      (prints the median times of each side and the ratios)
#include "DuiSystem.h"  // first: the framework's headers order winsock2.h before windows.h

#include <gdiplus.h>
#include <objbase.h>
#include <zlib.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BuiltinControls.h"
#include "ScratchFolder.h"
#include "ZipBuilder.h"

namespace {

constexpr int kDialogCount = 100;
constexpr int kPictureCount = 100;

// ---- The generated package -------------------------------------------------------------------

std::string Utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
    return out;
}

std::string DialogXml(int index)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg name=\"dlg_" + std::to_string(index) +
                      "\" title=\"" + Utf8(L"软件管家 设置") + "\" width=\"800\" height=\"600\" frame=\"skin:IMG_1\">\n"
                      "  <base>\n    <button name=\"button.close\" pos=\"-30,0,-0,30\" skin=\"skin:IMG_2\"/>\n  </base>\n"
                      "  <body>\n";
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        xml += "    <div name=\"panel." + n + "\" pos=\"10," + n + "0,-10,|" + n + "\" crbk=\"240,240,240\">\n"
               "      <text name=\"text." + n + "\" pos=\"0,0,-0,20\" title=\"" + Utf8(L"第") + n + Utf8(L"行 说明文字") +
               "\" font=\"font.normal\" crtext=\"51,51,51\" valign=\"middle\"/>\n"
               "      <imgbtn name=\"button." + n + "\" pos=\"-90,4,-10,28\" image=\"skin:IMG_" + n + "\" "
               "title=\"[APP_NAME]\" action=\"link:http://example.com/" + n + "\" duimsg=\"mouseldown|mousemove\"/>\n"
               "    </div>\n";
    }
    xml += "  </body>\n</dlg>\n";
    return xml;
}

CLSID PngEncoder()
{
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0) return codecs[i].Clsid;
    }
    return CLSID{};
}

std::string PicturePng(int index, const CLSID& encoder)
{
    const int width = 32 + (index * 37) % 224;
    const int height = 24 + (index * 53) % 104;
    Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const BYTE alpha = static_cast<BYTE>(x * 4 < 255 ? x * 4 : 255);
            bitmap.SetPixel(x, y, Gdiplus::Color(alpha, static_cast<BYTE>(x * 255 / width),
                                                 static_cast<BYTE>(y * 255 / height), static_cast<BYTE>(index * 9)));
        }
    }
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    bitmap.Save(stream, &encoder, nullptr);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(&bytes[0], static_cast<ULONG>(bytes.size()), &read);
    stream->Release();
    return bytes;
}

std::vector<VxTest::ZipTestEntry> PackageEntries()
{
    std::string list = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
                       "  <res type=\"cfg\" name=\"appMutex\" value=\"SkinLoadBench\"/>\n"
                       "  <res type=\"str\" name=\"APP_NAME\" value=\"Vexanor\"/>\n"
                       "  <res type=\"font\" name=\"font.normal\" font=\"\" size=\"12\"/>\n";
    std::vector<VxTest::ZipTestEntry> entries;
    for (int i = 0; i < kDialogCount; ++i) {
        const std::string name = "dlg_" + std::to_string(i);
        list += "  <res type=\"xml\" name=\"" + name + "\" file=\"xml\\" + name + ".xml\"/>\n";
        entries.push_back({"xml/" + name + ".xml", DialogXml(i)});
    }
    const CLSID encoder = PngEncoder();
    for (int i = 0; i < kPictureCount; ++i) {
        const std::string file = "skins/bench/pic_" + std::to_string(i) + ".png";
        list += "  <res type=\"img\" name=\"IMG_" + std::to_string(i) + "\" file=\"skins\\bench\\pic_" +
                std::to_string(i) + ".png\"/>\n";
        // Pictures are stored, as zip tools do with data that does not shrink.
        entries.push_back({file, PicturePng(i, encoder), 0});
    }
    list += "</root>\n";
    entries.insert(entries.begin(), {"xml/resource.xml", list});
    return entries;
}

// ---- Timing ----------------------------------------------------------------------------------

// Milliseconds of one round of one side, by phase; the parts split the loading of the dialogs.
struct Timing {
    double start = 0, pictures = 0;
    double inflate = 0, parse = 0;  // the dialogs' bytes taken out of the package; their parse
    bool ok = true;
};

// One line of the report: what it measures and where each side keeps it.
struct Phase {
    const char* name;
    double Timing::*field;
    const char* goal;
};

const Phase kPhases[] = {
    {"start", &Timing::start, ""},
    {"pictures", &Timing::pictures, ""},
};

const Phase kParts[] = {
    {"  dialogs' inflate", &Timing::inflate, ""},
    {"  dialogs' parse", &Timing::parse, ""},
};

// The package is opened and its dialogs loaded again and again, the sides taking turns, more
// often than a round holds: these phases are short, and an opening's time swings with the
// page faults of the fresh memory its bytes go to.
constexpr int kTurnsPerRound = 4;

// Adjacent times of the two sides.
struct Pairs {
    std::vector<double> framework, baseline, ratios;

    void Add(double frameworkTime, double baselineTime)
    {
        framework.push_back(frameworkTime);
        baseline.push_back(baselineTime);
        ratios.push_back(frameworkTime / baselineTime);
    }
    void Print(const char* name, const char* goal) const
    {
        std::printf("  %-24s %9.2f %9.2f %7.3f%s\n", name, VxBench::Median(framework), VxBench::Median(baseline),
                    VxBench::Median(ratios), goal);
    }
};

struct Turns {
    Pairs open, dialogs;
};

double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// ---- The baseline ----------------------------------------------------------------------------

struct RawEntry {
    std::string name;
    DWORD method, crc, compressedSize, uncompressedSize, localOffset;
    DWORD end;  // where the next entry (or the directory) begins
};

DWORD U16(const BYTE* p) { return p[0] | (p[1] << 8); }
DWORD U32(const BYTE* p) { return U16(p) | (U16(p + 2) << 16); }

// The package as an unzip that knows what it will take out reads it: the file stays open, its
// directory is read once, and the entries a phase takes out with one read of the span they
// lie in (a single entry's span ends where the next entry begins).
struct RawPackage {
    HANDLE file = INVALID_HANDLE_VALUE;
    std::vector<RawEntry> directory;

    void Close()
    {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        directory.clear();
    }
    ~RawPackage() { Close(); }
};

// Bytes of the package from `offset` on.
struct RawSpan {
    DWORD offset = 0;
    std::vector<BYTE> bytes;
};

bool ReadAt(HANDLE file, DWORD offset, void* buffer, DWORD size)
{
    OVERLAPPED at{};
    at.Offset = offset;
    DWORD read = 0;
    return ReadFile(file, buffer, size, &read, &at) && read == size;
}

bool ReadSpan(const RawPackage& package, DWORD from, DWORD to, RawSpan& span)
{
    span.offset = from;
    span.bytes.resize(to - from);
    return ReadAt(package.file, from, span.bytes.data(), to - from);
}

// The span of every entry `wanted` picks.
template <class Pick>
bool ReadSpanOf(const RawPackage& package, Pick wanted, RawSpan& span)
{
    DWORD from = MAXDWORD, to = 0;
    for (const RawEntry& entry : package.directory) {
        if (!wanted(entry)) continue;
        from = std::min(from, entry.localOffset);
        to = std::max(to, entry.end);
    }
    return from < to && ReadSpan(package, from, to, span);
}

// The end record (within the file's last KB: the package has no comment), then the directory
// in one read.
bool ReadDirectory(RawPackage& package)
{
    const DWORD size = GetFileSize(package.file, nullptr);
    BYTE tail[1024];
    const DWORD tailSize = std::min<DWORD>(size, sizeof(tail));
    if (tailSize < 22 || !ReadAt(package.file, size - tailSize, tail, tailSize)) return false;
    DWORD end = tailSize - 22;
    while (end > 0 && U32(tail + end) != 0x06054b50) --end;
    if (U32(tail + end) != 0x06054b50) return false;
    const DWORD directoryOffset = U32(tail + end + 16);
    std::vector<BYTE> records(U32(tail + end + 12));
    if (!ReadAt(package.file, directoryOffset, records.data(), static_cast<DWORD>(records.size()))) return false;
    const DWORD count = U16(tail + end + 10);
    std::vector<DWORD> starts;
    size_t at = 0;
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* p = &records[at];
        const DWORD nameLength = U16(p + 28);
        package.directory.push_back({std::string(reinterpret_cast<const char*>(p + 46), nameLength), U16(p + 10),
                                     U32(p + 16), U32(p + 20), U32(p + 24), U32(p + 42), directoryOffset});
        starts.push_back(U32(p + 42));
        at += 46 + nameLength + U16(p + 30) + U16(p + 32);
    }
    std::sort(starts.begin(), starts.end());
    for (RawEntry& entry : package.directory) {
        auto next = std::upper_bound(starts.begin(), starts.end(), entry.localOffset);
        if (next != starts.end()) entry.end = *next;
    }
    return true;
}

// An entry inside a span read before.
bool Inflate(const RawSpan& span, const RawEntry& entry, std::vector<BYTE>& out)
{
    const BYTE* local = &span.bytes[entry.localOffset - span.offset];
    const BYTE* data = local + 30 + U16(local + 26) + U16(local + 28);
    out.resize(entry.uncompressedSize);
    if (entry.method == 0) {
        memcpy(out.data(), data, entry.uncompressedSize);
    } else {
        z_stream z{};
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = entry.compressedSize;
        z.next_out = out.data();
        z.avail_out = entry.uncompressedSize;
        const int status = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        if (status != Z_STREAM_END) return false;
    }
    return crc32(0, out.data(), static_cast<uInt>(out.size())) == entry.crc;
}

bool ParseXml(pugi::xml_document& xml, const std::vector<BYTE>& bytes)
{
    return xml.load_buffer(bytes.data(), bytes.size(), pugi::parse_minimal, pugi::encoding_utf8);
}

// The resource list read into name tables, as the framework keeps it: by type, name to value.
bool ReadResourceList(const std::vector<BYTE>& bytes)
{
    pugi::xml_document xml;
    if (!ParseXml(xml, bytes)) return false;
    std::map<std::wstring, std::map<std::wstring, std::wstring>> tables;
    for (pugi::xml_node res = xml.child(L"root").child(L"res"); res; res = res.next_sibling(L"res")) {
        const wchar_t* type = res.attribute(L"type").value();
        const wchar_t* value = res.attribute(wcscmp(type, L"cfg") == 0 || wcscmp(type, L"str") == 0 ? L"value"
                                             : wcscmp(type, L"font") == 0                        ? L"font"
                                                                                                  : L"file")
                                   .value();
        tables[type][res.attribute(L"name").value()] = value;
    }
    return tables[L"cfg"][L"appMutex"] == L"SkinLoadBench";
}

bool DecodePicture(const std::vector<BYTE>& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) return false;
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream));
    stream->Release();
    return image && image->GetLastStatus() == Gdiplus::Ok && image->GetWidth() > 0;
}

bool IsXml(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0;
}

bool IsList(const RawEntry& entry)
{
    return entry.name == "xml/resource.xml";
}

bool IsDialog(const RawEntry& entry)
{
    return IsXml(entry.name) && !IsList(entry);
}

// The package opened (the previous opening's file closed first, as the framework does), its
// directory read, and the resource list read into tables; the milliseconds it took, and those
// of the release.
double OpenRaw(const std::wstring& path, RawPackage& package, bool& ok, double* release = nullptr)
{
    const double mark = Now();
    package.Close();
    const double released = Now();
    package.file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ok = package.file != INVALID_HANDLE_VALUE && ReadDirectory(package);
    auto list = std::find_if(package.directory.begin(), package.directory.end(), IsList);
    RawSpan span;
    std::vector<BYTE> bytes;
    ok = ok && list != package.directory.end() && ReadSpan(package, list->localOffset, list->end, span) &&
         Inflate(span, *list, bytes) && ReadResourceList(bytes);
    if (release) *release = released - mark;
    return Now() - mark;
}

// Every dialog of the package opened by OpenRaw inflated and parsed; the milliseconds it took.
double RawDialogs(RawPackage& package, bool& ok)
{
    const double mark = Now();
    RawSpan span;
    std::vector<BYTE> bytes;
    ok = ok && ReadSpanOf(package, IsDialog, span);
    for (const RawEntry& entry : package.directory) {
        if (!ok) break;
        if (!IsDialog(entry)) continue;
        pugi::xml_document xml;
        ok = Inflate(span, entry, bytes) && ParseXml(xml, bytes);
    }
    return Now() - mark;
}

// `kept` stays open from one call to the next.
Timing LoadBaseline(const std::wstring& path, RawPackage* kept)
{
    Timing timing;
    double release = 0;
    // A first opening: nothing to release, nothing else to start.
    timing.start = OpenRaw(path, *kept, timing.ok, &release) - release;
    std::vector<BYTE> bytes;
    RawSpan dialogs, pictures;
    double mark = Now();
    timing.ok = timing.ok && ReadSpanOf(*kept, IsDialog, dialogs);
    timing.inflate = Now() - mark;
    mark = Now();
    timing.ok = timing.ok && ReadSpanOf(*kept, [](const RawEntry& entry) { return !IsXml(entry.name); }, pictures);
    timing.pictures = Now() - mark;

    for (const RawEntry& entry : kept->directory) {
        if (!timing.ok) break;
        if (IsList(entry)) continue;  // read by the opening
        mark = Now();
        timing.ok = Inflate(IsXml(entry.name) ? dialogs : pictures, entry, bytes);
        if (IsXml(entry.name)) {
            const double inflated = Now();
            {
                pugi::xml_document xml;
                timing.ok = timing.ok && ParseXml(xml, bytes);
            }
            const double parsed = Now();
            timing.inflate += inflated - mark;
            timing.parse += parsed - inflated;
        } else {
            timing.ok = timing.ok && DecodePicture(bytes);
            timing.pictures += Now() - mark;
        }
    }
    return timing;
}

// ---- The framework path ----------------------------------------------------------------------

CString DialogName(int index)
{
    CString strName;
    strName.Format(L"dlg_%d", index);
    return strName;
}

bool LoadDialogs(DuiSystem& system)
{
    for (int i = 0; i < kDialogCount; ++i) {
        DuiXmlDocument xml;
        if (!system.LoadXmlFile(xml, DialogName(i)) || !xml.GetChild(L"dlg").IsValid()) return false;
    }
    return true;
}

Timing LoadThroughFramework(const std::wstring& root, RawPackage* kept, Turns* turns)
{
    Timing timing;
    DuiSystem::SetRootPath(CString(root.c_str()) + L"\\");
    DuiLoom::RegisterBuiltinControls();
    double mark = Now();
    auto* pSystem = new DuiSystem(GetModuleHandleW(nullptr), 2052, L"Vexanor.ui", 11161, 102, L"");
    timing.start = Now() - mark;
    timing.ok = pSystem->IsPackageOpen() && pSystem->GetConfig(L"appMutex") == L"SkinLoadBench";

    // The parts: every dialog's entry taken out of a freshly opened package, then the dialogs
    // loaded again from the extracted bytes.
    timing.ok = timing.ok && pSystem->OpenResourcePackage();
    mark = Now();
    for (int i = 0; timing.ok && i < kDialogCount; ++i) {
        timing.ok = pSystem->ReadPackageFile(L"xml\\" + DialogName(i) + L".xml").pData != nullptr;
    }
    timing.inflate = Now() - mark;
    mark = Now();
    timing.ok = timing.ok && LoadDialogs(*pSystem);
    timing.parse = Now() - mark;

    // Opening again empties every table and the extracted files first.
    const std::wstring package = root + L"\\Vexanor.ui";
    for (int i = 0; timing.ok && i < kTurnsPerRound; ++i) {
        bool rawOk = true;
        double rawOpen = 0, rawDialogs = 0;
        auto raw = [&] {
            rawOpen = OpenRaw(package, *kept, rawOk);
            rawDialogs = RawDialogs(*kept, rawOk);
        };
        if (i % 2) raw();
        mark = Now();
        timing.ok = pSystem->OpenResourcePackage() && pSystem->GetConfig(L"appMutex") == L"SkinLoadBench";
        const double opened = Now() - mark;
        mark = Now();
        timing.ok = timing.ok && LoadDialogs(*pSystem);
        const double dialogs = Now() - mark;
        if (i % 2 == 0) raw();
        timing.ok = timing.ok && rawOk;
        turns->open.Add(opened, rawOpen);
        turns->dialogs.Add(dialogs, rawDialogs);
    }

    mark = Now();
    for (int i = 0; timing.ok && i < kPictureCount; ++i) {
        CString strName;
        strName.Format(L"IMG_%d", i);
        Gdiplus::Image* pImage = nullptr;
        timing.ok = pSystem->LoadImageFile(pSystem->GetSkin(strName), FALSE, pImage) && pImage &&
                    pImage->GetLastStatus() == Gdiplus::Ok && pImage->GetWidth() > 0;
        delete pImage;
    }
    timing.pictures = Now() - mark;

    DuiSystem::ReleaseInstance();
    DuiSystem::SetRootPath(L"");
    return timing;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 25;
    CoInitialize(nullptr);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    int result = 0;
    {
        VxTest::ScratchFolder folder;
        const std::vector<VxTest::ZipTestEntry> entries = PackageEntries();
        const std::string zip = VxTest::BuildZip(entries).bytes;
        VxTest::WriteWholeFile(folder / L"Vexanor.ui", zip);
        // The program runs in its own folder (its start-up makes it the current one).
        wchar_t saved[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, saved);
        SetCurrentDirectoryW(folder.Path().c_str());
        std::printf("package: %zu files, %zu bytes\n", entries.size(), zip.size());

        std::vector<Timing> framework, baseline;
        RawPackage keptPackage;
        Turns turns;
        for (int round = 0; round <= rounds; ++round) {  // round 0 warms caches up and is not counted
            // The sides take turns going first, so neither always finds the other's leftovers.
            Timing one, other;
            if (round % 2 == 0) {
                one = LoadThroughFramework(folder.Path(), &keptPackage, &turns);
                other = LoadBaseline(folder / L"Vexanor.ui", &keptPackage);
            } else {
                other = LoadBaseline(folder / L"Vexanor.ui", &keptPackage);
                one = LoadThroughFramework(folder.Path(), &keptPackage, &turns);
            }
            if (!one.ok || !other.ok) {
                std::printf("loading failed (framework %s, baseline %s)\n", one.ok ? "ok" : "failed",
                            other.ok ? "ok" : "failed");
                result = 1;
                break;
            }
            if (round == 0) turns = Turns();
            if (round == 0) continue;
            framework.push_back(one);
            baseline.push_back(other);
        }
        if (result == 0) {
            std::printf("medians of %d rounds (ms)  framework  baseline   ratio\n", rounds);
            auto print = [&framework, &baseline](const Phase& phase) {
                std::vector<double> frameworkTimes, baselineTimes, ratios;
                for (size_t i = 0; i < framework.size(); ++i) {
                    frameworkTimes.push_back(framework[i].*phase.field);
                    baselineTimes.push_back(baseline[i].*phase.field);
                    ratios.push_back(framework[i].*phase.field / baseline[i].*phase.field);
                }
                std::printf("  %-24s %9.2f %9.2f %7.3f%s\n", phase.name, VxBench::Median(frameworkTimes),
                            VxBench::Median(baselineTimes), VxBench::Median(ratios), phase.goal);
            };
            for (const Phase& phase : kPhases) print(phase);
            turns.open.Print("open (of the package)", "  (goal <= 1.05)");
            turns.dialogs.Print("dialogs", "  (goal <= 1.1)");
            for (const Phase& phase : kParts) print(phase);
        }
        SetCurrentDirectoryW(saved);  // the scratch folder can go only when it is not current
    }
    Gdiplus::GdiplusShutdown(token);
    CoUninitialize();
    return result;
}
