/*
 * Fills a DuiSystem with the built-in controls: one factory record is made for each control class
 * named in the list and passed to the system, which files it by tag. A control class takes part
 * through its static tag and create functions, so a new one needs its header included here and its
 * own line in the list.
 */
#include "ControlLayer.h"

#include "Area.h"
#include "CheckButton.h"
#include "DuiAnimateImage.h"
#include "DuiButton.h"
#include "DuiComboBox.h"
#include "DuiEdit.h"
#include "DuiFrame.h"
#include "DuiLayout.h"
#include "DuiMyEdit.h"
#include "DuiNativeWnd.h"
#include "DuiPanel.h"
#include "DuiPicture.h"
#include "DuiProgress.h"
#include "DuiRadioButton.h"
#include "DuiScrollHorizontal.h"
#include "DuiScrollVertical.h"
#include "DuiSlider.h"
#include "DuiSystem.h"
#include "DuiTabCtrl.h"
#include "DuiText.h"
#include "HideButton.h"
#include "ImageButton.h"
#include "ImageString.h"
#include "LinkButton.h"
#include "Rectangle.h"
#include "SelectBox.h"
#include "TextButton.h"

namespace DuiLoom {

// Each record takes its place in the framework's built-in table by its tag.
void RegisterControlLayer(DuiSystem& system)
{
    // The braced list is built completely before the loop body first runs, so every record exists
    // by the time the first is handed over.
    for (DuiControlFactory* pFactory : {
             // The quoted tags beside the entries are notes for the reader; the check box, for
             // one, takes its real tag from a constant in its own source file.
             NewControlFactory<CDuiPanel>(),  // "div"
             NewControlFactory<CDuiLayout>(),  // "layout"
             NewControlFactory<CDuiNativeWnd>(),  // "nativewnd"
             NewControlFactory<CDuiButton>(),  // "button"
             NewControlFactory<CImageButton>(),  // "imgbtn"
             NewControlFactory<CCheckButton>(),  // "chkbtn"
             NewControlFactory<CDuiRadioButton>(),  // "radiobtn"
             NewControlFactory<CHideButton>(),  // "hidebtn"
             NewControlFactory<CLinkButton>(),  // "linkbtn"
             NewControlFactory<CTextButton>(),  // "textbtn"
             NewControlFactory<CArea>(),  // "area"
             NewControlFactory<CDuiFrame>(),  // "frame"
             NewControlFactory<CImageString>(),  // "imgstr"
             NewControlFactory<CRectangle>(),  // "rect"
             NewControlFactory<CDuiAnimateImage>(),  // "animateimg"
             NewControlFactory<CDuiScrollVertical>(),  // "scrollv"
             NewControlFactory<CDuiScrollHorizontal>(),  // "scrollh"
             NewControlFactory<CSelectBox>(),  // "selectbox"
             NewControlFactory<CDuiPicture>(),  // "img"
             NewControlFactory<CDuiProgress>(),  // "progress"
             NewControlFactory<CDuiSlider>(),  // "slider"
             NewControlFactory<CDuiTabCtrl>(),  // "tabctrl"
             NewControlFactory<CDuiText>(),  // "text"
             NewControlFactory<CDuiEdit>(),  // "edit"
             NewControlFactory<CDuiComboBox>(),  // "combobox"
             NewControlFactory<CDuiMyEdit>(),  // "Myedit"
         }) {
        // The system's table goes by tag, so the order of the list does not decide a record's
        // place.
        system.AddBuiltinControlFactory(pFactory);
    }
}

}  // namespace DuiLoom
