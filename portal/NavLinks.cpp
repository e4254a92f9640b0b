/*
 * Supplies the rows behind the navigation labels; a label's slot index selects the row whose mode
 * and address OpenLink receives.
 */
#include "NavLinks.h"

#include "../tabs/TabManager.h"
#include "PortalConfig.h"

// Named rows must come first: label creation stops at index 3, the first empty name.
const NavLink g_navLinks[NAV_LINK_COUNT] = {
    {OPEN_IN_TAB, u"首页", ZIMBREL_PORTAL_BASE u"/zimbrel.php"},
    {OPEN_EXTERNAL, u"充值", ZIMBREL_PORTAL_BASE u"/pay.php"},
    {OPEN_IN_TAB, u"游戏", ZIMBREL_PORTAL_BASE u"/zimbrel_game.php"},
    {OPEN_IN_TAB, u"", u""},
    {OPEN_EXTERNAL, u"", u""},
    {OPEN_IN_TAB, u"", u""},
    {OPEN_IN_TAB, u"", u""},
    {OPEN_EXTERNAL, u"", u""},
    {OPEN_EXTERNAL, u"", u""},
    {OPEN_EXTERNAL, u"", u""},
};
