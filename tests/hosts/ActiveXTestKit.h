// What the ActiveX tests share: the test-only object's DLL (its configuration and call log),
// class registrations that go away with the test, a framework with a dialog, and the
// framework log in a file of the test's own.
#pragma once

// winsock2.h before windows.h: MFC's headers and Poco's include it after this one.
#include <winsock2.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DlgBase.h"
#include "DuiActiveX.h"
#include "DuiLogWriter.h"
#include "DuiSystem.h"
#include "TestActiveX/TestActiveX.h"
#include "TestSupport.h"

namespace ActiveXTest {

constexpr UINT kBlankTemplate = 102;

inline std::wstring TestObjectPath() { return VxTest::ExeDir() + L"\\TestActiveX.dll"; }

// The test object's module, loaded once; the elements load the same module.
class TestObject {
public:
    TestObject() : m_hModule(::LoadLibraryW(TestObjectPath().c_str()))
    {
        m_pfnConfigure = reinterpret_cast<TestActiveXConfigureProc>(::GetProcAddress(m_hModule, "TestActiveXConfigure"));
        m_pfnLog = reinterpret_cast<TestActiveXLogProc>(::GetProcAddress(m_hModule, "TestActiveXLog"));
        m_pfnObjects = reinterpret_cast<TestActiveXObjectsProc>(::GetProcAddress(m_hModule, "TestActiveXObjects"));
    }
    bool IsLoaded() const { return m_pfnConfigure != nullptr && m_pfnLog != nullptr; }
    void Configure(const TestActiveXConfig& config) const { m_pfnConfigure(&config); }
    std::vector<std::wstring> Log() const
    {
        std::vector<std::wstring> lines;
        std::wstringstream text(m_pfnLog());
        std::wstring line;
        while (std::getline(text, line)) lines.push_back(line);
        return lines;
    }
    // The lines that start with the prefix, in order.
    std::vector<std::wstring> Lines(const std::wstring& prefix) const
    {
        std::vector<std::wstring> found;
        for (const std::wstring& line : Log())
            if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
        return found;
    }
    LONG LiveObjects() const { return m_pfnObjects(); }

private:
    HMODULE m_hModule;
    TestActiveXConfigureProc m_pfnConfigure = nullptr;
    TestActiveXLogProc m_pfnLog = nullptr;
    TestActiveXObjectsProc m_pfnObjects = nullptr;
};

// The test object registered as an in-process server under a CLSID. A registration that was
// there before (the system's own object) comes back with the test's end.
class ClassRegistration {
public:
    explicit ClassRegistration(REFCLSID clsid) : m_strKey(L"CLSID\\" + CDuiActiveX::ClsidText(clsid) + L"\\InprocServer32")
    {
        m_bExisted = ReadValue(nullptr, m_strOldServer) && ReadValue(L"ThreadingModel", m_strOldModel);
        Write(TestObjectPath().c_str(), L"Apartment");
    }
    ~ClassRegistration()
    {
        if (m_bExisted) Write(m_strOldServer, m_strOldModel);
        else ::RegDeleteTreeW(HKEY_CLASSES_ROOT, CString(m_strKey).Left(m_strKey.GetLength() - 15));
    }
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

private:
    bool ReadValue(LPCWSTR lpszName, CString& strValue) const
    {
        wchar_t szValue[MAX_PATH * 2] = {};
        DWORD dwBytes = sizeof(szValue) - sizeof(wchar_t);
        if (::RegGetValueW(HKEY_CLASSES_ROOT, m_strKey, lpszName, RRF_RT_REG_SZ, nullptr, szValue, &dwBytes) != ERROR_SUCCESS)
            return false;
        strValue = szValue;
        return true;
    }
    void Write(const CString& strServer, const CString& strModel) const
    {
        HKEY hKey = nullptr;
        ::RegCreateKeyExW(HKEY_CLASSES_ROOT, m_strKey, 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr);
        ::RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(strServer.GetString()),
                         static_cast<DWORD>((strServer.GetLength() + 1) * sizeof(wchar_t)));
        ::RegSetValueExW(hKey, L"ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(strModel.GetString()),
                         static_cast<DWORD>((strModel.GetLength() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(hKey);
    }

    CString m_strKey;
    bool m_bExisted = false;
    CString m_strOldServer;
    CString m_strOldModel;
};

inline std::string ReadFileText(const std::wstring& path)
{
    std::string content;
    HANDLE hFile = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return content;
    char buffer[4096];
    DWORD dwRead = 0;
    while (::ReadFile(hFile, buffer, sizeof(buffer), &dwRead, nullptr) && dwRead > 0) content.append(buffer, dwRead);
    ::CloseHandle(hFile);
    return content;
}

inline int CountGdiObjects()
{
    int nCount = 0;
    for (UINT_PTR i = 1; i <= 0xFFFF; ++i) nCount += ::GetObjectType(reinterpret_cast<HGDIOBJ>(i)) != 0 ? 1 : 0;
    return nCount;
}

// A framework, a dialog from XML and the framework log in a file of the test's own.
class ActiveXTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(object.IsLoaded()) << "TestActiveX.dll next to the tests";
        object.Configure(TestActiveXConfig{});
        new DuiSystem(::GetModuleHandleW(nullptr), 0, L"", 0, kBlankTemplate, L"");
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        m_logPath = std::wstring(temp) + L"vx-activex-" + std::to_wstring(::GetCurrentProcessId()) + L".log";
        ::DeleteFileW(m_logPath.c_str());
        CDuiLogWriter::GetInstance()->SetLogFile(m_logPath.c_str());
    }
    void TearDown() override
    {
        pDialog.reset();
        DuiSystem::ReleaseInstance();
        ::DeleteFileW(m_logPath.c_str());
    }

    void OpenDialog(const CString& strBody, int nWidth = 420, int nHeight = 260)
    {
        pDialog = std::make_unique<CDlgBase>(kBlankTemplate);
        CString strXml;
        strXml.Format(L"<dlg width='%d' height='%d' crbk='F0F4F8'><base/><body>%s</body></dlg>", nWidth, nHeight,
                      strBody.GetString());
        pDialog->SetXmlContent(strXml);
        ASSERT_TRUE(pDialog->Create(kBlankTemplate, nullptr));
        pDialog->ShowWindow(SW_SHOW);
        VxTest::PumpPending();
    }
    template <typename T = CDuiActiveX>
    T* Element(const CString& strName = L"ax") const
    {
        return dynamic_cast<T*>(pDialog->GetControl(strName));
    }
    // The module beside the program: the only place a skin's module is loaded from.
    CString ModuleAttribute() const { return L"modulename='TestActiveX.dll'"; }
    int LogLinesWith(const std::string& text) const
    {
        std::string content = ReadFileText(m_logPath);
        int nCount = 0;
        for (size_t pos = content.find(text); pos != std::string::npos; pos = content.find(text, pos + 1)) ++nCount;
        return nCount;
    }

    TestObject object;
    std::unique_ptr<CDlgBase> pDialog;

private:
    std::wstring m_logPath;
};

}  // namespace ActiveXTest
