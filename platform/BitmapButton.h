// Owner-drawn button showing one of four pictures: normal, pressed, focus, disabled.
#pragma once

#include "Button.h"
#include "GdiObject.h"

class CBitmapButton : public CButton {
  DECLARE_DYNAMIC(CBitmapButton)

 public:
  // Replaces the pictures (0: none). FALSE when the normal one cannot be loaded.
  BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0,
                   UINT nIDBitmapResourceDisabled = 0);
  // Sizes the button to its normal picture.
  void SizeToContent();
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

 protected:
  CBitmap m_bitmap;
  CBitmap m_bitmapSel;
  CBitmap m_bitmapFocus;
  CBitmap m_bitmapDisabled;
};
