// CDownWrapper: owns the loaded download engine and its entry points, looked up by name.
// The engine is optional: a missing library raises at construction (the manager catches it
// and runs without downloads), a missing entry point stays null and its use answers 0.
#pragma once

#include <windows.h>

#include <string>

#include "Xldl.h"

class CDownWrapper {
public:
    explicit CDownWrapper(const std::wstring& libraryPath);  // throws std::runtime_error
    virtual ~CDownWrapper();
    CDownWrapper(const CDownWrapper&) = delete;
    CDownWrapper& operator=(const CDownWrapper&) = delete;

    int Init();
    int UnInit();
    XlTaskHandle CreateTask(const XlTaskParam* param);
    int DeleteTask(XlTaskHandle task);
    int StartTask(XlTaskHandle task);
    int StopTask(XlTaskHandle task);
    int QueryTaskInfoEx(XlTaskHandle task, XlTaskInfo* info);
    int DelTempFile(const XlTaskParam* param);

    HMODULE m_hModule = nullptr;
    XL_Init_t m_pInit = nullptr;
    XL_UnInit_t m_pUnInit = nullptr;
    XL_CreateTask_t m_pCreateTask = nullptr;
    XL_DeleteTask_t m_pDeleteTask = nullptr;
    XL_StartTask_t m_pStartTask = nullptr;
    XL_StopTask_t m_pStopTask = nullptr;
    XL_Unused_t m_pQueryTaskInfo = nullptr;
    XL_QueryTaskInfoEx_t m_pQueryTaskInfoEx = nullptr;
    XL_Unused_t m_pSetSpeedLimit = nullptr;
    XL_Unused_t m_pSetUploadSpeedLimit = nullptr;
    XL_DelTempFile_t m_pDelTempFile = nullptr;
    XL_Unused_t m_pSetProxy = nullptr;
    XL_Unused_t m_pSetUserAgent = nullptr;
    XL_Unused_t m_pGetFileSizeWithUrl = nullptr;
    XL_Unused_t m_pParseThunderPrivateUrl = nullptr;
    XL_Unused_t m_pSetAdditionInfo = nullptr;
    XL_Unused_t m_pSetFileIdAndSize = nullptr;
};
