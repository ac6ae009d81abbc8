// GDI fonts shared per distinct description: controls of one look hold one font between them,
// not one each, so that a dialog of thousands of edits does not spend the process's GDI objects.
#pragma once

#include <afxwin.h>

#include <memory>

// The font of that description, made once and kept while any holder keeps it (any thread).
std::shared_ptr<CFont> DuiShareGdiFont(const LOGFONTW& logFont);
