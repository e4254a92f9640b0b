// The program's built-in resources: bitmaps, icons and dialog templates.
// The program registers them once; the layer finds them by id.
#pragma once

#include <cstddef>
#include <span>

#include "Dib.h"
#include "WinDef.h"

namespace zplat {

struct ResourceBlob {
  UINT id;
  const unsigned char* data;
  std::size_t size;
  int dpi = 96;  // a bitmap drawn for a denser display: found with the 96-DPI one of its id
};

struct DialogItemTemplate {
  UINT id;
  const char16_t* className;  // u"Button" or u"Static"
  const char16_t* text;
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;  // dialog units
};

struct DialogTemplate {
  UINT id;
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;  // dialog units
  const char16_t* caption;
  WORD pointSize;
  WORD weight;
  BYTE italic;
  BYTE charSet;
  const char16_t* face;
  std::span<const DialogItemTemplate> items;
};

void RegisterBitmaps(std::span<const ResourceBlob> bitmaps);
void RegisterIcons(std::span<const ResourceBlob> icons);
void RegisterDialog(const DialogTemplate& dialog);

// Decoded once, shared afterwards; with the art of the same id for denser
// displays in its `scaled` list.
DibPtr FindBitmap(UINT id);
DibPtr FindIcon(UINT id);
const DialogTemplate* FindDialog(UINT id);

// Icons are user objects: a handle maps to its picture.
HICON IconHandle(const DibPtr& picture);
DibPtr IconPicture(HICON icon);

}  // namespace zplat
