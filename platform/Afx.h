// Everything the program's own code includes from the layer.
#pragma once

#include "BitmapButton.h"
#include "Button.h"
#include "Com.h"
#include "DC.h"
#include "Dialog.h"
#include "GdiObject.h"
#include "Geometry.h"
#include "MsgMap.h"
#include "Shell.h"
#include "Static.h"
#include "WinApi.h"
#include "WinApp.h"
#include "WinConst.h"
#include "WinDef.h"
#include "Wnd.h"
