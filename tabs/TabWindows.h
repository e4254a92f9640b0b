// The windows of one tab, and the page area of the main dialog.
#pragma once

struct TabEntry;
class CZimbrelDlg;
class CExplorerWebeb;

// Creates a tab's button, label, close button and browser and starts loading
// its address; false when no tab id is free (then nothing is created).
bool CreateTab(TabEntry& entry, CZimbrelDlg* dialog);
// Sizes a browser into the page area of the dialog.
void PlaceBrowser(CExplorerWebeb* browser, CZimbrelDlg* dialog);
