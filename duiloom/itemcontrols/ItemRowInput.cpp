/*
 * Reads the cursor's screen position, then converts it in place to client coordinates.
 */
#include "ItemRowInput.h"

BOOL CursorInHostWindow(HWND hWnd, CPoint& point)
{
    return hWnd != nullptr && ::GetCursorPos(&point) && ::ScreenToClient(hWnd, &point);
}
