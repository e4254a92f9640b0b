// What must hold of the main dialog between any two events: the tab
// manager's id pool and strip, and the windows and GDI objects its tabs own.
#pragma once

#include <cstddef>
#include <string>

#include "HeadlessDriver.h"
#include "app/ZimbrelDlg.h"

namespace fault {

// The first broken invariant of the id pool and the tab strip, or "".
std::string PoolFault(CZimbrelDlg& dlg);

// Windows and GDI objects a tab owns, measured once on a scratch dialog.
struct TabCost {
  size_t windows = 0;       // tab button, label, browser
  size_t gdi = 0;           // the tab button's pictures and the label's font
  size_t closeWindows = 0;  // the close button, on every tab but one opened into an empty strip
  size_t closeGdi = 0;
};
TabCost MeasureTabCost(zhost::HeadlessDriver& host);

struct Census {
  size_t windows = 0;
  size_t gdi = 0;
};
// The share of the dialog's open tabs.
Census TabShare(const CZimbrelDlg& dlg, const TabCost& cost);
// Every live window and GDI object of the process.
Census Now();

}  // namespace fault
