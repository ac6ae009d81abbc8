// Resources that every program linking the class library carries.
#pragma once

// An empty pop-up dialog; a DirectUI dialog draws the whole window itself.
#define IDD_BLANK_DIALOG 102
