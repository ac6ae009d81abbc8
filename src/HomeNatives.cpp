#include <winsock2.h>  // before the windows.h that wke.h brings
#include <windows.h>

#include "HomeNatives.h"

#include <cstring>
#include <memory>
#include <string>

#include "DownManager.h"
#include "DuiHandler.h"
#include "DuiSystem.h"
#include "ReadableFile.h"
#include "VexanorFun.h"

namespace HomeNatives {

namespace {

// The page's further arguments carry nothing the program uses; they are still read so a
// malformed call fails the same way a well-formed one would.
void ReadTexts(JsExecState es, int first, int last) {
    for (int index = first; index <= last; ++index) {
        const wchar_t* text = jsToStringW(es, jsArg(es, index));
        (void)text;
    }
}

bool HasMainHandler() {
    return DuiSystem::HasInstance() && DuiSystem::GetInstance()->GetDuiHandlerAt(0) != nullptr;
}

// A finished download is handed to the library once: a poll or a second click in between
// must not install it again. A refused installation hands it back for the next click.
void InstallDownloaded(int softId) {
    std::unique_ptr<DownTaskRecord> record(new DownTaskRecord());
    std::memset(record.get(), 0, sizeof(DownTaskRecord));
    if (!theDownManager.GetTaskRecord(softId, record.get())) return;
    // Asked with the wide path: a narrow spelling turns what its code page lacks into question marks.
    if (!IsReadableFile(record->szFilePath)) return;
    if (!theDownManager.ClaimForInstall(softId)) return;
    if (!SoftLib::Install(record->szFilePath, 0, record->softInfo.softId, nullptr)) theDownManager.ReturnClaim(softId);
}

}  // namespace

JsValue WKE_CALL CheckSoftStat(JsExecState es) {
    int softId = jsToInt(es, jsArg(es, 0));
    ReadTexts(es, 1, 4);
    jsToBoolean(es, jsArg(es, 5));
    return jsInt(theDownManager.GetSoftState(softId));
}

JsValue WKE_CALL DownLoadSoft(JsExecState es) {
    int softId = jsToInt(es, jsArg(es, 0));
    ReadTexts(es, 1, 6);
    jsToInt(es, jsArg(es, 7));
    jsToBoolean(es, jsArg(es, 8));
    std::unique_ptr<SoftInfo> info(new SoftInfo());
    std::memset(info.get(), 0, sizeof(SoftInfo));
    SoftLib::GetSoftInfo(softId, info.get());
    theDownManager.StartDownload(info.get(), 1);
    return jsUndefined();
}

JsValue WKE_CALL ChangeSoftState(JsExecState es) {
    int softId = jsToInt(es, jsArg(es, 0));
    if (!HasMainHandler()) return jsUndefined();
    int state = theDownManager.GetSoftState(softId);
    if (state == SoftInstalled)
        SoftLib::RunSoft(softId, 0);
    else if (state == SoftDownloaded)
        InstallDownloaded(softId);
    return jsUndefined();
}

void Bind() {
    jsBindFunction("CheckSoftStat", &CheckSoftStat, 6);
    jsBindFunction("DownLoadSoft", &DownLoadSoft, 9);
    jsBindFunction("ChangeSoftState", &ChangeSoftState, 7);
}

}  // namespace HomeNatives
