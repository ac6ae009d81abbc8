// CControlBaseFont: the base of controls that show a title, a font or a strip image (buttons,
// texts, edits, tabs, panels, ...). The strip image holds one frame per visual state, side by
// side, each image width / img-count wide.
#pragma once

#include <afxwin.h>

#include <gdiplus.h>

#include "ControlBase.h"
#include "DuiSkinImage.h"

// Alignment values of "align" and "valign".
enum : UINT {
    DUI_HALIGN_LEFT = 0,
    DUI_HALIGN_CENTER = 0x4000,
    DUI_HALIGN_RIGHT = 0x8000,
    DUI_VALIGN_TOP = 0,
    DUI_VALIGN_MIDDLE = 0x1000,
    DUI_VALIGN_BOTTOM = 0x2000,
};

class CControlBaseFont : public CControlBase {
public:
    // XML constructor: default face (DuiSystem::GetDefaultFont), size 12, no style.
    CControlBaseFont(HWND hWnd, CDuiObject* pParent);
    // Code constructor.
    CControlBaseFont(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, const CString& strTitle = L"",
                     BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE, BOOL bResponse = TRUE,
                     const CString& strFont = L"", int nFontWidth = 12, int nFontStyle = 0);
    ~CControlBaseFont() override;

    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;

    virtual void SetTitleText(const CString& strTitle);
    virtual CString GetTitle() const;
    // Each asks for a repaint when the value changed.
    virtual void SetAlign(UINT uAlignment, UINT uVAlignment);
    virtual void SetHAlign(UINT uAlignment);
    virtual void SetVAlign(UINT uVAlignment);
    // The face is resolved through DuiSystem::GetDefaultFont; repaints when anything changed.
    virtual void SetFont(const CString& strFont, int nFontWidth, int nFontStyle);
    // The strip image from a file (disk, then the skin package) or a program resource. The
    // old image goes first, so a failed load leaves none.
    virtual BOOL SetImage(const CString& strImage);
    virtual BOOL SetImageFromResource(UINT nResourceID, const CString& strType);

    // Sets the title and asks for a repaint, even when the text is the same.
    void SetTitle(const CString& strTitle);
    // DrawText-style flags (DT_CENTER, DT_RIGHT; DT_VCENTER, DT_BOTTOM) of an alignment value.
    static UINT GetHAlignFlags(UINT uAlignment);
    static UINT GetVAlignFlags(UINT uVAlignment);
    // Stores the frame count only; counts below 1 count as 1. Frames are measured on load.
    void SetImageCount(int nCount);
    // An image value: a file name when it contains ".", else a resource id ("PNG", then "BMP").
    BOOL SetImageFromValue(const CString& strValue);
    HRESULT SetImageAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetSkinAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFontAttribute(const CString& strValue, BOOL bLoading);

    const CString& GetFontFace() const { return m_strFont; }
    int GetFontSize() const { return m_nFontWidth; }
    int GetFontStyle() const { return m_nFontStyle; }
    UINT GetHAlign() const { return m_uAlignment; }
    UINT GetVAlign() const { return m_uVAlignment; }
    Gdiplus::Image* GetImage() const { return m_pImage; }
    CSize GetImageFrameSize() const { return m_sizeImage; }
    int GetImageCount() const { return m_nImagePicCount; }

protected:
    // Takes pImage (may be null), measures its frames and repaints; FALSE without a usable image.
    BOOL AcceptImage(DuiSharedImage pImage);
    // The strip image goes (replaced, or the control ends): whatever was made from it goes too.
    virtual void OnImageDropped() {}
    // The face, size or style changed after the control may have drawn with them: whatever it
    // made from the old font goes too.
    virtual void OnFontChanged() {}
    void RequestRepaint();

    CString m_strTitle;
    CString m_strFont;  // face
    int m_nFontWidth = 12;  // size
    int m_nFontStyle = 0;  // 1 bold, 2 italic, 4 underline, 8 strikeout
    UINT m_uAlignment = DUI_HALIGN_LEFT;
    UINT m_uVAlignment = DUI_VALIGN_TOP;
    Gdiplus::Image* m_pImage = nullptr;  // the strip image, held by m_pImageHolder; read-only
    DuiSharedImage m_pImageHolder;  // a skin file's picture may be shared with other controls
    CSize m_sizeImage;  // one frame: image width / img-count, image height
    int m_nImagePicCount = 4;

private:
    HRESULT SetTitleAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFontNameAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetFontWidthAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetVAlignAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetAlignAttribute(const CString& strValue, BOOL bLoading);
    HRESULT SetImageCountAttribute(const CString& strValue, BOOL bLoading);
    void DeleteImage();
};
