// CDuiRadioButton ("radiobtn"): a radio button. Checking it unchecks the other visible,
// enabled radio buttons of the same group (exact name) that share its parent; a click reports
// DUIMSG_CLICK after the check changed.
#pragma once

#include <vector>

#include "CheckableButton.h"

class CDuiRadioButton : public CCheckableButton {
public:
    // The controls of a window object that a radio group directly under it spans, for windows
    // other than CDlgBase and CDlgPopup (whose lists are read directly); null when unknown.
    using WindowControlsLookup = const std::vector<CControlBase*>* (*)(CDuiObject* pWindow);

    // The factory's constructor.
    CDuiRadioButton(HWND hWnd, CDuiObject* pParent);
    // For radio buttons made in code: default face, size 12, no style, answering the mouse.
    CDuiRadioButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle = L"",
                    BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    ~CDuiRadioButton() override;

    static LPCTSTR GetControlTag();
    static CControlBase* CreateControl(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent);
    // Not owned; null removes it (groups directly under a window are then not reset).
    static void SetWindowControlsLookup(WindowControlsLookup pfnLookup);

    BOOL IsClass(LPCTSTR lpszTag) const override;
    LPCTSTR GetClassTag() const override;
    LPCTSTR GetBaseClassTag() const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;

    // As the check box's; a change either way first resets the group.
    BOOL SetChecked(BOOL bCheck) override;
    // Check and resting look, even while disabled; no group handling.
    void SetCheckState(BOOL bCheck);
    const CString& GetGroupName() const { return m_strGroup; }
    const CString& GetValue() const { return m_strValue; }
    // Unchecks the other visible, enabled members of the group among the sibling controls;
    // FALSE when the siblings cannot be found (no parent, or an unknown window).
    BOOL ResetGroupCheck();
    // The value of the first checked, visible, enabled member of the group (this one
    // included) among the siblings; "" when there is none.
    CString GetGroupValue() const;

protected:
    void OnClicked() override;
    void OnKeyCheck() override;

private:
    HRESULT SetGroupAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetValueAttribute(const CString& strValue, BOOL bLoading);

    // The list the group spans; null when it cannot be found.
    const std::vector<CControlBase*>* GetSiblingList() const;
    // A visible, enabled radio button of this button's group, or null.
    CDuiRadioButton* AsGroupMember(CControlBase* pControl) const;

    CString m_strGroup;  // "group"
    CString m_strValue;  // "value"

    static inline WindowControlsLookup s_pfnWindowControls = nullptr;  // UI thread only
};
