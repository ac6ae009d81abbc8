// CCmdTarget and the message maps: per-class tables of typed entries that the
// window procedure searches, derived class first, then each base class.
#pragma once

#include "mfc/Object.h"

class CCmdTarget;
struct AFX_CMDHANDLERINFO;

// What an entry matches. Reflected entries are searched on the child control
// when its parent receives the notification (see CWnd::OnChildNotify).
enum AfxEntryKind : UINT {
    AfxEntryEnd = 0,
    AfxEntryMessage,          // window message nMessage..nLastMessage, or *pRegisteredMessage
    AfxEntryCommand,          // WM_COMMAND with nCode from a control nID..nLastID
    AfxEntryNotify,           // WM_NOTIFY with nCode from a control nID..nLastID
    AfxEntryReflectCommand,   // WM_COMMAND with nCode, reflected to the control that sent it
    AfxEntryReflectNotify,    // WM_NOTIFY with nCode, reflected
    AfxEntryReflectCtlColor,  // WM_CTLCOLOR*, reflected
};

// Unpacks the message parameters, calls the member function and stores its
// answer; answers FALSE when the entry declines the message.
typedef BOOL (*AFX_PMSGTHUNK)(CCmdTarget* pTarget, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

struct AFX_MSGMAP_ENTRY {
    AfxEntryKind nKind;
    UINT nMessage;
    UINT nLastMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    const UINT* pRegisteredMessage;  // read at dispatch time: registered numbers are known only at run time
    AFX_PMSGTHUNK pfnThunk;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // WM_COMMAND routing: the ON_COMMAND / ON_CONTROL entries for (nID, nCode).
    // pExtra and pHandlerInfo are accepted for compatibility and not used.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The first entry of the class chain that matches; null when none does.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(AfxEntryKind kind, UINT message, UINT nCode, UINT nID) const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

#define DECLARE_MESSAGE_MAP() \
protected: \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() \
    { \
        using ThisClass [[maybe_unused]] = theClass; \
        using TheBaseClass = baseClass; \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// The map of a class template, ended by END_MESSAGE_MAP: for template <class TWnd> class CMyWnd
// : public TWnd, BEGIN_TEMPLATE_MESSAGE_MAP(CMyWnd, TWnd, TWnd); the map of each instantiation
// is searched after the map of the class derived from it and before the map of its base.
#define BEGIN_TEMPLATE_MESSAGE_MAP(theClass, type_name, baseClass) \
    template <typename type_name> \
    const AFX_MSGMAP* theClass<type_name>::GetMessageMap() const { return GetThisMessageMap(); } \
    template <typename type_name> \
    const AFX_MSGMAP* theClass<type_name>::GetThisMessageMap() \
    { \
        using ThisClass [[maybe_unused]] = theClass<type_name>; \
        using TheBaseClass = baseClass; \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP() \
            {AfxEntryEnd, 0, 0, 0, 0, 0, nullptr, nullptr}}; \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap; \
    }

// Building blocks of the entry macros. The body sees pThis_ (the object as the
// map's own class), message_, wParam_, lParam_ and pResult_, and answers TRUE.
#define AFX_ENTRY_THUNK_(...) \
    [](CCmdTarget* pTarget_, UINT message_, WPARAM wParam_, LPARAM lParam_, LRESULT* pResult_) -> BOOL { \
        ThisClass* pThis_ = static_cast<ThisClass*>(pTarget_); \
        (void)pThis_; (void)message_; (void)wParam_; (void)lParam_; (void)pResult_; \
        __VA_ARGS__; \
        return TRUE; \
    }
#define AFX_MSG_ENTRY_(msg, ...) {AfxEntryMessage, (msg), (msg), 0, 0, 0, nullptr, AFX_ENTRY_THUNK_(__VA_ARGS__)},

// ON_MESSAGE(WM_USER + 5, &CMyWnd::OnEnd): LRESULT OnEnd(WPARAM, LPARAM).
// Member functions are named with &Class::Function, as standard C++ requires.
#define ON_MESSAGE(message, memberFxn) \
    AFX_MSG_ENTRY_(message, *pResult_ = (pThis_->*(memberFxn))(wParam_, lParam_))

// ON_REGISTERED_MESSAGE(s_nMsg, &CMyWnd::OnMsg) with s_nMsg a UINT variable set by RegisterWindowMessage.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    {AfxEntryMessage, 0, 0, 0, 0, 0, &(nMessageVariable), \
     AFX_ENTRY_THUNK_(*pResult_ = (pThis_->*(memberFxn))(wParam_, lParam_))},

// ON_COMMAND(IDOK, &CMyDlg::OnOK): void OnOK(); menu, accelerator and button commands.
#define ON_COMMAND(id, memberFxn) \
    {AfxEntryCommand, WM_COMMAND, WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), nullptr, \
     AFX_ENTRY_THUNK_((pThis_->*(memberFxn))())},
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {AfxEntryCommand, WM_COMMAND, WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(idLast), nullptr, \
     AFX_ENTRY_THUNK_((pThis_->*(memberFxn))(LOWORD(wParam_)))},

// ON_CONTROL(EN_CHANGE, IDC_EDIT, &CMyDlg::OnEditChange): void OnEditChange().
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    {AfxEntryCommand, WM_COMMAND, WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), \
     static_cast<UINT>(id), nullptr, AFX_ENTRY_THUNK_((pThis_->*(memberFxn))())},
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)

// ON_NOTIFY(NM_CLICK, IDC_LIST, &CMyDlg::OnClick): void OnClick(NMHDR*, LRESULT*).
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
    {AfxEntryNotify, WM_NOTIFY, WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), \
     static_cast<UINT>(id), nullptr, \
     AFX_ENTRY_THUNK_((pThis_->*(memberFxn))(reinterpret_cast<NMHDR*>(lParam_), pResult_))},

// Reflected notifications, handled by the control itself.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
    {AfxEntryReflectCommand, WM_COMMAND, WM_COMMAND, static_cast<UINT>(wNotifyCode), 0, 0, nullptr, \
     AFX_ENTRY_THUNK_((pThis_->*(memberFxn))())},
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
    {AfxEntryReflectNotify, WM_NOTIFY, WM_NOTIFY, static_cast<UINT>(wNotifyCode), 0, 0, nullptr, \
     AFX_ENTRY_THUNK_((pThis_->*(memberFxn))(reinterpret_cast<NMHDR*>(lParam_), pResult_))},
