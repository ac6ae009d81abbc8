/*
 * Loads the engine library, resolves its exports into typed function pointers and forwards each
 * call through its pointer. The constructor does all the lookups at once, the forwarding methods
 * test their own pointer on every call, and the destructor unloads the module, after which none of
 * the pointers may be used. No lock is taken here, so keeping calls apart is up to the caller.
 */
#include "DownWrapper.h"

#include <stdexcept>

namespace {

// T is deduced from the field passed in, so the field's declared type alone fixes the signature
// and calling convention used later.
template <typename T>
void FindEntry(HMODULE module, T& entry, const char* name) {
    entry = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

CDownWrapper::CDownWrapper(const std::wstring& libraryPath) {
    m_hModule = LoadLibraryW(libraryPath.c_str());
    // A throw here skips the destructor, which loses nothing, as no module is held yet.
    if (!m_hModule) throw std::runtime_error("can not load xldl.dll");
    FindEntry(m_hModule, m_pInit, "XL_Init");
    FindEntry(m_hModule, m_pUnInit, "XL_UnInit");
    FindEntry(m_hModule, m_pCreateTask, "XL_CreateTask");
    FindEntry(m_hModule, m_pDeleteTask, "XL_DeleteTask");
    FindEntry(m_hModule, m_pStartTask, "XL_StartTask");
    FindEntry(m_hModule, m_pStopTask, "XL_StopTask");
    FindEntry(m_hModule, m_pQueryTaskInfo, "XL_QueryTaskInfo");
    FindEntry(m_hModule, m_pQueryTaskInfoEx, "XL_QueryTaskInfoEx");
    FindEntry(m_hModule, m_pSetSpeedLimit, "XL_SetSpeedLimit");
    FindEntry(m_hModule, m_pSetUploadSpeedLimit, "XL_SetUploadSpeedLimit");
    FindEntry(m_hModule, m_pDelTempFile, "XL_DelTempFile");
    FindEntry(m_hModule, m_pSetProxy, "XL_SetProxy");
    FindEntry(m_hModule, m_pSetUserAgent, "XL_SetUserAgent");
    FindEntry(m_hModule, m_pGetFileSizeWithUrl, "XL_GetFileSizeWithUrl");
    FindEntry(m_hModule, m_pParseThunderPrivateUrl, "XL_ParseThunderPrivateUrl");
    FindEntry(m_hModule, m_pSetAdditionInfo, "XL_SetAdditionInfo");
    FindEntry(m_hModule, m_pSetFileIdAndSize, "XL_SetFileIdAndSize");
}

CDownWrapper::~CDownWrapper() {
    // The engine's own shutdown is not run here; an owner that wants it calls UnInit first.
    if (m_hModule) FreeLibrary(m_hModule);
}

int CDownWrapper::Init() { return m_pInit ? m_pInit() : 0; }
int CDownWrapper::UnInit() { return m_pUnInit ? m_pUnInit() : 0; }
XlTaskHandle CDownWrapper::CreateTask(const XlTaskParam* param) { return m_pCreateTask ? m_pCreateTask(param) : 0; }
int CDownWrapper::DeleteTask(XlTaskHandle task) { return m_pDeleteTask ? m_pDeleteTask(task) : 0; }
int CDownWrapper::StartTask(XlTaskHandle task) { return m_pStartTask ? m_pStartTask(task) : 0; }
int CDownWrapper::StopTask(XlTaskHandle task) { return m_pStopTask ? m_pStopTask(task) : 0; }
// With the entry point missing, info stays as the caller passed it, so look at the answer before
// reading it.
int CDownWrapper::QueryTaskInfoEx(XlTaskHandle task, XlTaskInfo* info) {
    return m_pQueryTaskInfoEx ? m_pQueryTaskInfoEx(task, info) : 0;
}
int CDownWrapper::DelTempFile(const XlTaskParam* param) { return m_pDelTempFile ? m_pDelTempFile(param) : 0; }
