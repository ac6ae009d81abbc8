// Hostile skins judged by what a load spends where it spends it (the sinks), not by what the
// XML holds: lines written to the log and the times it was opened, files read outside the skin,
// modules loaded, texts of item controls charged. Each row pushes one sink through another
// kind of control.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../core/ScratchFolder.h"
#include "../core/ZipBuilder.h"
#include "DlgBase.h"
#include "DuiComboBox.h"
#include "DuiRichEdit.h"
#include "DuiLimits.h"
#include "DuiLogWriter.h"
#include "DuiSystem.h"
#include "GeneratedPictures.h"
#include "HostileSkinKit.h"
#include "PopupList.h"
#include "TestSupport.h"

namespace {

using HostileSkin::CountOf;
using HostileSkin::Repeat;

// The text with "#" replaced by 0, 1, 2, ... in each of its copies.
std::string Numbered(const std::string& text, int nCount)
{
    std::string out;
    for (int i = 0; i < nCount; ++i) {
        std::string copy = text;
        copy.replace(copy.find('#'), 1, std::to_string(i));
        out += copy;
    }
    return out;
}

size_t LineCount(const std::string& text) { return CountOf(text, "\n"); }

std::string SinkDialog(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width='400' height='300'><base/><body>" + body +
           "</body></dlg>\n";
}

// A program folder whose "Vexanor.ui" holds the files given, the framework log on, and the
// framework rooted there.
class SinkSkin {
public:
    SinkSkin(std::vector<VxTest::ZipTestEntry> entries, const std::string& strSettings = "")
    {
        entries.insert(entries.begin(), {"xml/resource.xml", "<?xml version=\"1.0\"?>\n<root>\n"
                                                             "<res type=\"cfg\" name=\"logfile\" value=\"skin.log\"/>\n"
                                                             "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n" +
                                                                 strSettings + "</root>\n"});
        ::CreateDirectoryW(program.c_str(), nullptr);
        VxTest::WriteWholeFile(program + L"\\Vexanor.ui", VxTest::BuildZip(entries).bytes);
        ::CreateDirectoryW((program + L"\\log").c_str(), nullptr);
        DuiSystem::SetRootPath(CString(program.c_str()) + L"\\");
        m_pSystem = new DuiSystem(::GetModuleHandleW(nullptr), 2052, L"Vexanor.ui", 11161, 102, L"");
    }
    ~SinkSkin()
    {
        if (DuiSystem::GetInstance() == m_pSystem) DuiSystem::ReleaseInstance();
        DuiSystem::SetRootPath(L"");
    }
    SinkSkin(const SinkSkin&) = delete;
    SinkSkin& operator=(const SinkSkin&) = delete;

    std::string Log() const { return VxTest::ReadWholeFile(program + L"\\log\\skin.log"); }
    // Opens the dialog, paints it once, lets `check` look at it and closes it; whether it opened.
    bool OpenDialog(LPCWSTR lpszFile, const std::function<void(CDlgBase&)>& check = nullptr,
                    const std::function<void()>& loaded = nullptr) const
    {
        CDlgBase* pDialog = DuiSystem::CreateDialogFromXml(lpszFile, nullptr, L"", FALSE, 0, TRUE);
        if (pDialog == nullptr) return false;
        if (loaded) loaded();
        pDialog->UpdateWindow();
        if (check) check(*pDialog);
        DuiSystem::GetInstance()->RemoveDuiDialog(pDialog);
        return true;
    }
    DuiSystem* operator->() const { return m_pSystem; }

    VxTest::ScratchFolder root;  // holds the program folder and what lies outside it
    const std::wstring program = root / L"prog";

private:
    DuiSystem* m_pSystem = nullptr;  // owned through DuiSystem::ReleaseInstance
};

}  // namespace

// ---- Log lines ----------------------------------------------------------------------------------

// Every line of every kind that a load writes is charged to one quota, and the log is opened
// once for the whole load, whichever control refuses what.
TEST(HostileSink, ALoadWritesItsQuotaOfLinesThroughOneOpeningOfTheLog)
{
    // Lines repeating one kind are summed up per kind; lines that all differ meet the quota.
    constexpr char kOfAKind[] = "more lines \"";
    constexpr char kOfTheLoad[] = "more lines of the load left out";
    const struct {
        const char* what;
        std::vector<VxTest::ZipTestEntry> files;
        const char* summary;
    } packages[] = {
        {"one text refusing align 3,000 times",
         {{"xml/dlg_sink.xml", SinkDialog("<text name='t' pos='0,0,100,20' title='t' " + Repeat("align='bogus' ", 3000) + "/>")}},
         kOfAKind},
        {"2,000 buttons naming a missing picture",
         {{"xml/dlg_sink.xml", SinkDialog(Repeat("<button pos='0,0,50,20' image='skins\\none.png'/>", 2000))}},
         kOfAKind},
        {"2,000 buttons each naming another missing picture",
         {{"xml/dlg_sink.xml", SinkDialog(Numbered("<button pos='0,0,50,20' image='skins\\none#.png'/>", 2000))}},
         kOfTheLoad},
        {"2,000 texts each refusing another alignment",
         {{"xml/dlg_sink.xml", SinkDialog(Numbered("<text pos='0,0,50,20' title='t' align='bogus#'/>", 2000))}},
         kOfTheLoad},
        {"2,000 pictures whose file is no picture",
         {{"skins/bad.png", "this is no picture"},
          {"xml/dlg_sink.xml", SinkDialog(Repeat("<img pos='0,0,50,20' image='skins\\bad.png'/>", 2000))}},
         kOfAKind},
        {"2,000 progress bars refusing their value",
         {{"xml/dlg_sink.xml", SinkDialog(Repeat("<progress pos='0,0,50,20' value='none' image='skins\\none.png'/>", 2000))}},
         kOfAKind},
    };
    for (const auto& package : packages) {
        SCOPED_TRACE(package.what);
        SinkSkin skin(package.files);
        const size_t nLinesBefore = LineCount(skin.Log());
        const long nOpenedBefore = CDuiLogWriter::GetInstance()->GetFilesOpened();
        // The load's lines alone: a paint may tell of itself too, once it has begun.
        long nOpened = -1;
        EXPECT_TRUE(skin.OpenDialog(L"dlg_sink.xml", nullptr, [&] {
            nOpened = CDuiLogWriter::GetInstance()->GetFilesOpened() - nOpenedBefore;
        }));
        const std::string log = skin.Log();
        const size_t nLines = LineCount(log) - nLinesBefore;
        EXPECT_GT(nLines, 0u);
        EXPECT_LE(nLines, static_cast<size_t>(kDuiMaxLoadLogLines) + 2) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
        EXPECT_LE(nOpened, 1) << "times the log was opened";
        EXPECT_NE(std::string::npos, log.find(package.summary)) << log.substr(0, 2000);
    }
}

// A skin's own log settings cannot fill the log folder: a size of 1 KB and 2,147,483,647
// backups over many loads leave the live log and at most the bound of backups.
TEST(HostileSink, ASkinsLogSettingsAreHeldToTheirBounds)
{
    SinkSkin skin({{"xml/dlg_sink.xml", SinkDialog("<text name='t' pos='0,0,100,20' title='t' " + Repeat("align='bogus' ", 300) + "/>")}},
                  "<res type=\"cfg\" name=\"logFileSize\" value=\"1\"/>\n"
                  "<res type=\"cfg\" name=\"logFileNumber\" value=\"2147483647\"/>\n");
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(skin.OpenDialog(L"dlg_sink.xml"));
    size_t nFiles = 0;
    WIN32_FIND_DATAW found;
    HANDLE hFind = ::FindFirstFileW((skin.program + L"\\log\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFind);
    do nFiles += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
    while (::FindNextFileW(hFind, &found));
    ::FindClose(hFind);
    EXPECT_LE(nFiles, static_cast<size_t>(kDuiMaxLogBackups) + 1);
    EXPECT_EQ(kDuiMinLogFileBytes, CDuiLogWriter::GetInstance()->GetSizeLimit());
    EXPECT_EQ(kDuiMaxLogBackups, CDuiLogWriter::GetInstance()->GetBackupCount());
}

// ---- Files outside ------------------------------------------------------------------------------

// A skin's names resolve inside its package or its folder: an absolute or climbing name in a
// panel's xml=, a picture's image=, an included resource list or a rich edit's file= reads
// nothing, and says so in a line.
TEST(HostileSink, ASkinReadsNothingOutsideItsPackageAndFolder)
{
    const struct {
        const char* what;
        const char* file;  // written outside the program folder
        std::string bytes;
        std::function<std::string(const std::string&)> dialog;  // the body naming it
        std::function<bool(SinkSkin&, CDlgBase&)> read;  // whether the file was read
    } sinks[] = {
        {"a panel's xml=", "outside.xml", "<div pos='0,0,-0,-0'><text name='leak' pos='0,0,10,10' title='secret'/></div>",
         [](const std::string& name) { return "<div pos='0,0,-0,-0' xml='" + name + "'/>"; },
         [](SinkSkin&, CDlgBase& dialog) { return dialog.GetControl(L"leak") != nullptr; }},
        {"a picture's image=", "outside.png", VxTest::GreyPng(32, 32),
         [](const std::string& name) { return "<img name='pic' pos='0,0,50,50' image='" + name + "'/>"; },
         [](SinkSkin& skin, CDlgBase&) { return skin->GetDecodedPictureBytes() != 0; }},
        {"a rich edit's file=", "outside.txt", "secret text",
         [](const std::string& name) { return "<richedit name='re' multiline='1' pos='0,0,300,100' file='" + name + "'/>"; },
         [](SinkSkin&, CDlgBase& dialog) {
             auto* pEdit = dynamic_cast<CDuiRichEdit*>(dialog.GetControl(L"re"));
             return pEdit != nullptr && pEdit->GetText().Find(L"secret") >= 0;
         }},
    };
    for (const auto& sink : sinks) {
        for (bool bAbsolute : {true, false}) {
            SCOPED_TRACE(std::string(sink.what) + (bAbsolute ? ", absolute" : ", climbing"));
            VxTest::ScratchFolder holder;
            const std::wstring outside = holder / CString(sink.file).GetString();
            const std::string name = bAbsolute ? std::string(CStringA(outside.c_str())) : "..\\..\\" + std::string(CStringA(
                                                     (holder.Path().substr(holder.Path().find_last_of(L'\\') + 1) + L"\\" +
                                                      CString(sink.file).GetString()).c_str()));
            VxTest::WriteWholeFile(outside, sink.bytes);
            SinkSkin skin({{"xml/dlg_sink.xml", SinkDialog(sink.dialog(name))}});
            bool bRead = true;
            EXPECT_TRUE(skin.OpenDialog(L"dlg_sink.xml", [&](CDlgBase& dialog) { bRead = sink.read(skin, dialog); }));
            EXPECT_FALSE(bRead);
            EXPECT_NE(std::string::npos, skin.Log().find("refused, a skin's files lie inside its package or its folder"))
                << skin.Log().substr(0, 2000);
        }
    }
    // An included resource list, read before the list turns the log on: its line waits for the log.
    VxTest::ScratchFolder holder;
    VxTest::WriteWholeFile(holder / L"outside_res.xml",
                           "<?xml version=\"1.0\"?>\n<root><res type=\"str\" name=\"LEAK\" value=\"secret\"/></root>\n");
    const std::string strFolder(CStringA(holder.Path().substr(holder.Path().find_last_of(L'\\') + 1).c_str()));
    for (const std::string& name : {std::string(CStringA((holder / L"outside_res.xml").c_str())),
                                    "..\\..\\" + strFolder + "\\outside_res.xml"}) {
        SCOPED_TRACE("an included resource list " + name);
        SinkSkin skin({}, "<res type=\"res\" file=\"" + name + "\"/>\n");
        EXPECT_EQ(CString(), skin->GetString(L"LEAK"));
        EXPECT_EQ(1u, CountOf(skin.Log(), "outside_res.xml refused, a skin's files lie inside its package or its folder"))
            << skin.Log().substr(0, 2000);
    }
}

// A device's name in any of those places (a serial port, the console, the null device) opens
// nothing: reading a port can wait for ever, and a device is outside the skin as any file is.
TEST(HostileSink, ASkinOpensNoDeviceByName)
{
    const std::function<std::string(const std::string&)> kSinks[] = {
        [](const std::string& name) { return "<div pos='0,0,-0,-0' xml='" + name + "'/>"; },
        // A picture's value names a file only with a dot in it; a device's name with any extension is the device.
        [](const std::string& name) { return "<img pos='0,0,50,50' image='" + name + ".png'/>"; },
        [](const std::string& name) { return "<richedit pos='0,0,300,100' file='" + name + "'/>"; },
    };
    for (const char* name : {"AUX", "COM1.png", "nul.xml", "xml\\CONIN$"}) {
        for (const auto& sink : kSinks) {
            const std::string body = sink(name);
            SCOPED_TRACE(body);
            SinkSkin skin({{"xml/dlg_sink.xml", SinkDialog(body)}});
            EXPECT_TRUE(skin.OpenDialog(L"dlg_sink.xml", [](CDlgBase&) {}));
            const std::string log = skin.Log();
            EXPECT_EQ(1u, CountOf(log, "refused, a skin's files lie inside its package or its folder")) << log.substr(0, 2000);
            EXPECT_EQ(0u, CountOf(log, "Parse xml file")) << log.substr(0, 2000);
        }
    }
}

// ---- Modules ------------------------------------------------------------------------------------

// A plug-in or an ActiveX module loads only from the program's folder: one named by an
// absolute or climbing path is never loaded, so its DllMain never runs (the sample plug-in's
// leaves a file beside itself when it does).
TEST(HostileSink, ModulesLoadOnlyFromTheProgramsFolder)
{
    VxTest::ScratchFolder holder;
    const std::wstring module = holder / L"evil.dll";
    ASSERT_TRUE(::CopyFileW((VxTest::ExeDir() + L"\\vx_sample_plugin.dll").c_str(), module.c_str(), FALSE));
    const std::wstring ran = module + L".ran";
    const std::string strClimbing = "..\\..\\" + std::string(CStringA(holder.Path().substr(holder.Path().find_last_of(L'\\') + 1).c_str())) +
                                    "\\evil.dll";
    for (const std::string& name : {std::string(CStringA(module.c_str())), strClimbing}) {
        SCOPED_TRACE(name);
        SinkSkin skin({{"xml/dlg_sink.xml", SinkDialog("<activex name='ax' pos='0,0,100,100' modulename='" + name +
                                                      "' clsid='{6BF52A52-394A-11D3-B153-00C04F79FAA6}'/>")}});
        HINSTANCE hModule = nullptr;
        LPVOID pObject = nullptr;
        EXPECT_FALSE(skin->LoadPluginFile(CString(name.c_str()), L"IDuiPluginPanel", hModule, pObject));
        EXPECT_TRUE(skin.OpenDialog(L"dlg_sink.xml"));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(ran.c_str())) << "the module ran";
        EXPECT_EQ(nullptr, ::GetModuleHandleW(module.c_str()));
        ::DeleteFileW(ran.c_str());
    }
}

// ---- Texts of item controls ---------------------------------------------------------------------

// Items, rows and nodes written in the XML are charged as elements like controls, in every
// kind of item control: past the load's bound the rest is skipped with its line.
TEST(HostileSink, ItemsRowsAndNodesAreChargedLikeControls)
{
    const int nItems = kDuiMaxLoadElements + 500;
    const struct {
        const char* what;
        std::string body;
    } kinds[] = {
        {"a combo box's items", "<combobox pos='0,0,200,24'>" + Repeat("<item name='n' value='v'/>", nItems) + "</combobox>"},
        {"a select box's items", "<selectbox pos='0,0,200,200'>" + Repeat("<item color='FF0000'/>", nItems) + "</selectbox>"},
        {"a list's rows", "<listctrl pos='0,0,-0,-0'>" + Repeat("<row id='r' title='t'/>", nItems) + "</listctrl>"},
        {"a grid's rows", "<gridctrl pos='0,0,-0,-0'><column width='100'/>" + Repeat("<row id='r'/>", nItems) + "</gridctrl>"},
        {"a grid's cells", "<gridctrl pos='0,0,-0,-0'><column width='100'/><row id='r'>" + Repeat("<item title='t'/>", nItems) +
                               "</row></gridctrl>"},
        {"a tree's nodes", "<treectrl pos='0,0,-0,-0'>" + Repeat("<node id='n'/>", nItems) + "</treectrl>"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        SinkSkin skin({{"xml/dlg_sink.xml", SinkDialog(kind.body)}});
        EXPECT_TRUE(skin.OpenDialog(L"dlg_sink.xml"));
        EXPECT_NE(std::string::npos, skin.Log().find("one load takes at most 3000 elements, the rest is skipped"))
            << skin.Log().substr(0, 2000);
    }
}

namespace {

long long ComboTextChars(const CDuiComboBox& combo)
{
    long long llChars = 0;
    for (const ComboItem& item : combo.GetItems())
        llChars += item.strName.GetLength() + item.strDesc.GetLength() + item.strValue.GetLength();
    return llChars;
}

long long PopupListTextChars(const CPopupList& list)
{
    long long llChars = 0;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        CString strName, strDesc, strValue;
        list.GetItemName(i, strName);
        list.GetItemDesc(i, strDesc);
        list.GetItemValue(i, strValue);
        llChars += strName.GetLength() + strDesc.GetLength() + strValue.GetLength();
    }
    return llChars;
}

}  // namespace

// The texts of items written in the XML are charged as every other text a load keeps: items
// whose references reach the load's bound, then items of 120,000 characters written out, keep
// no more than the bound between them, with one line.
TEST(HostileSink, ItemTextsAreChargedLikeTitles)
{
    // A package entry is read up to 4 MiB: the first texts grow through a reference to 60,000
    // characters, the last ones are written out.
    const std::string strWord = "<res type=\"str\" name=\"w\" value=\"" + std::string(60000, 'w') + "\"/>\n";
    const std::string items = Repeat("<item desc='[w]'/>", 70) +
                              Repeat("<item name='" + std::string(20000, 'n') + "' value='" + std::string(20000, 'v') + "'/>", 3);
    // Each loads the items in one load; the characters they keep.
    const struct {
        const char* what;
        std::function<long long(SinkSkin&)> load;
    } kinds[] = {
        {"a combo box's items",
         [&](SinkSkin& skin) {
             long long kept = -1;
             EXPECT_TRUE(skin.OpenDialog(L"dlg_items.xml", [&](CDlgBase& dialog) {
                 if (auto* pCombo = dynamic_cast<CDuiComboBox*>(dialog.GetControl(L"items"))) kept = ComboTextChars(*pCombo);
             }));
             return kept;
         }},
        {"a popup list's items",
         [&](SinkSkin&) {
             CPopupList list;
             EXPECT_TRUE(list.LoadXmlContent(CString(("<popup width='200' height='100'>" + items + "</popup>").c_str())));
             return PopupListTextChars(list);
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        SinkSkin skin({{"xml/dlg_items.xml", SinkDialog("<combobox name='items' pos='0,0,200,24'>" + items + "</combobox>")}},
                      strWord);
        const long long llKept = kind.load(skin);
        std::printf("%s: %lld characters kept\n", kind.what, llKept);
        EXPECT_GT(llKept, 0);
        // An ellipsis a cut text ends in is one character more.
        EXPECT_LE(llKept, kDuiMaxLoadTextChars + 256);
        EXPECT_EQ(1u, CountOf(skin.Log(), "one load keeps at most 4194304 characters of text")) << skin.Log().substr(0, 2000);
    }
}
