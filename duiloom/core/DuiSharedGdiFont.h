// GDI fonts and solid brushes shared per distinct value: controls and windows of one look hold
// one object between them, not one each, so that a dialog of thousands of edits does not spend
// the process's GDI objects.
#pragma once

#include <afxwin.h>

#include <memory>

// The font of that description, made once and kept while any holder keeps it (any thread).
std::shared_ptr<CFont> DuiShareGdiFont(const LOGFONTW& logFont);
// The solid brush of that colour, alike.
std::shared_ptr<CBrush> DuiShareSolidBrush(COLORREF crColor);
