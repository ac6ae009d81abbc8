// The one budget of work a skin load may cost.
//
// The nesting bound holds the depth, not the width: files that each include the next twice
// double the work per level, and a skin of a few KB could make millions of controls. So a
// top-level load (a dialog, a popup, a menu, the resource list at start) gets one budget,
// shared by every file it includes and every element they make; what lies past it is skipped,
// with one log line naming the file and the bound. The bounds are far above what real skins
// load: the product's largest dialog makes about a hundred controls from three files.
#pragma once

#include <afxstr.h>

#include "DuiLimits.h"
#include "DuiXmlNode.h"

// One file read within the load running on this thread; the first one of a thread starts
// the load's budget, the others share it. Kept for as long as the file's elements load.
class CDuiLoadBudget {
public:
    // `strFile` names the file in the log line. Charges one file to a budget already running.
    explicit CDuiLoadBudget(const CString& strFile);
    ~CDuiLoadBudget();
    CDuiLoadBudget(const CDuiLoadBudget&) = delete;
    CDuiLoadBudget& operator=(const CDuiLoadBudget&) = delete;

    // FALSE when this file passed the bound of files: nothing of it is to be loaded.
    BOOL IsAllowed() const { return m_bAllowed; }

    // Each charge answers FALSE once its bound, or any other, is passed: the element is not made,
    // the text not expanded, the picture not decoded. Outside every load nothing is charged: TRUE.
    static BOOL ChargeElement();
    // The first (or next) child of that name that an item control loads as an item, a row or
    // a node, charged as an element like a control: none once the load's bound is passed.
    static DuiXmlNode FirstItem(const DuiXmlNode& parent, LPCWSTR lpszName);
    static DuiXmlNode NextItem(const DuiXmlNode& item, LPCWSTR lpszName);
    static BOOL ChargeText(int nChars);
    // For a picture decoder: the bytes a picture takes once decoded (every frame, or a copy
    // handed to a holder); FALSE: it is not to be kept, while the rest of the load goes on.
    static BOOL ChargePictureBytes(ULONGLONG ullBytes, const CString& strFile);
    // Before a decode: whether a picture of that many decoded bytes still fits, so that one past
    // the bound is not decoded only to be dropped. Charges nothing; a refusal is logged.
    static BOOL HasPictureBytesLeft(ULONGLONG ullBytes, const CString& strFile);
    // For the package: the bytes of an entry inflated; FALSE: it is not to be read.
    static BOOL ChargeInflatedBytes(ULONGLONG ullBytes, const CString& strEntry);
    // Pictures refused in the running load, by the key of their file: a picture named by many
    // controls is decided once, with one line; the others are refused at once. Outside every
    // load nothing is remembered.
    static BOOL WasPictureRefused(const CString& strKey);
    static void NotePictureRefused(const CString& strKey);
    // Whether a bound of the running load has been passed, its time among them: loops over
    // many siblings stop.
    static BOOL IsSpent();
    // Whether a load runs on this thread: what it reads comes from the skin.
    static BOOL IsLoading();
    // The time a load may take from its first file (`kDuiMaxLoadMilliseconds`); tests shorten
    // it to see the cut without waiting seconds. 0 puts the bound back.
    static void SetTimeBoundForTest(DWORD dwMilliseconds);
    // A bound of one item (not of the load) was reached: logged once per load, naming the file.
    static void NoteItemBound(LPCWSTR lpszWhat, int nBound);
    // A bound of the whole process refused what the load would make: logged once per load,
    // naming the file. FALSE outside every load, where nothing is written.
    static BOOL NoteProcessBound(LPCWSTR lpszWhat, int nBound);

    // A text a control keeps: charged by its length. Past the bound only this text is cut, to
    // what is left of the budget and an ellipsis; FALSE then. The load goes on.
    static BOOL KeepText(CString& strText);
    // Work of expanding references, in characters read or copied; FALSE: stop expanding.
    static BOOL ChargeScanned(long long llChars);
    // For a line that may repeat in a load: TRUE for the first of its kind, which is to be
    // written; the others are counted and summed up in one line when the load ends.
    static BOOL TakeLogLine(LPCWSTR lpszKind);
    // For every line the framework log accepts: TRUE while the running load's quota of lines
    // (kDuiMaxLoadLogLines) lasts, or outside every load; the rest are counted and summed up
    // in one line when the load ends.
    static BOOL ChargeLogLine();

    // Characters read or copied expanding string references since the start of the process,
    // in and out of loads: what a skin makes that work cost.
    static long long GetScannedChars();
    static void CountScanned(long long llChars);

    struct Load;  // the running load's counts, one per thread

private:
    // A bound of what the load keeps: past it only the item is refused, logged once per bound.
    static BOOL ChargeKept(long long& llUsed, ULONGLONG ullAmount, ULONGLONG ullBound, LPCWSTR lpszWhat,
                           const CString& strFile, BOOL bCharge = TRUE);
    static BOOL Charge(long long& llUsed, long long llAmount, long long llBound, LPCWSTR lpszWhat,
                       const CString& strFile);
    // Whether the line of this bound is still to be written in the running load; marks it written.
    static BOOL FirstLineOfBound(LPCWSTR lpszWhat);
    // Past the load's end of time the rest of it is skipped, as past a bound of elements.
    static BOOL IsPastDeadline();
    void WriteLeftOutLines() const;

    Load* m_pLoad;  // owned when this object started it
    BOOL m_bOwner;
    BOOL m_bAllowed;
    CString m_strPreviousFile;
    CString m_strFile;
};
