// The built-in table of navigation links and the dialog's slots for their labels.
#pragma once

#include "Afx.h"

class CStaticEx;

constexpr int NAV_LINK_COUNT = 10;

struct NavLink {
  std::int32_t nMode;     // OPEN_EXTERNAL or OPEN_IN_TAB, passed to OpenLink unchanged
  WCHAR szName[64];       // label text and tab title; an empty name ends the table
  WCHAR szAddress[126];   // address to open
};

// Fixed when the program is built.
extern const NavLink g_navLinks[NAV_LINK_COUNT];

struct NavLabel {
  CStaticEx* pLabel;  // none while the slot is empty
  RECT rc;            // the label's rectangle at creation, in dialog client coordinates
};
