// CObject with run-time class records, and the diagnostic macros of the class library.
#pragma once

#include <windows.h>

class CObject;

// One record per class that declares itself dynamic: its name, its base and,
// for classes that can be made by name, a creator.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;  // null only for CObject

    CObject* CreateObject() const;  // null when the class is not DECLARE_DYNCREATE
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

class CObject {
public:
    virtual ~CObject() = default;

    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    virtual void AssertValid() const {}

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;

private:
    // Objects of the class library are identities (windows, handles); copying would alias them.
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// The records are constant; the class library hands them out as non-const pointers.
#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name) \
public: \
    static const CRuntimeClass class##class_name; \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name) \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, pfnNew) \
    const CRuntimeClass class_name::class##class_name = { \
        #class_name, static_cast<int>(sizeof(class_name)), 0xFFFF, pfnNew, RUNTIME_CLASS(base_class_name)}; \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
    CObject* class_name::CreateObject() { return new class_name; } \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, &class_name::CreateObject)

// Diagnostics. TRACE goes to the debugger output in every build; ASSERT only
// checks in debug builds, VERIFY always evaluates its expression.
void AfxTrace(LPCWSTR lpszFormat, ...);
void AfxTrace(LPCSTR lpszFormat, ...);
void AfxTraceText(LPCWSTR lpszText);
void AfxTraceText(LPCSTR lpszText);
void AfxAssertFailedLine(LPCSTR lpszFileName, int nLine);

#define TRACE AfxTrace
#define TRACE0(sz) AfxTraceText(sz)

#ifdef _DEBUG
#define ASSERT(f) ((f) ? (void)0 : AfxAssertFailedLine(__FILE__, __LINE__))
#define VERIFY(f) ASSERT(f)
#else
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#endif
#define ASSERT_VALID(pOb) ((void)0)
#define ASSERT_KINDOF(class_name, object) ASSERT((object)->IsKindOf(RUNTIME_CLASS(class_name)))
#define DEBUG_NEW new

#ifndef afx_msg
#define afx_msg
#endif
#ifndef AFX_CDECL
#define AFX_CDECL __cdecl
#endif
#ifndef AFXAPI
#define AFXAPI
#endif
