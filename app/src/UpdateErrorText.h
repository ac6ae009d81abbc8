// The texts of the update library's result codes, as the program names them.
#pragma once

// The text of a ZyvQueryUpdate result; "未知错误" for a code the table does not hold (8 among
// them: a new version on offer, which needs no text).
const wchar_t* GetUpdateErrorText(int nCode);
