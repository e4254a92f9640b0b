/*
 * Maps opaque handle numbers to GDI objects, so a handle is a key to look up and not a pointer to
 * follow. Ordinary objects come in through Add and go out through Delete. Stock objects are built
 * on first request, stored by the same Add and remembered by index, so later requests get the same
 * handle.
 */
#include "private/GdiTable.h"

namespace zplat {

GdiTable& GdiTable::Get() {
  static GdiTable table;
  return table;
}

HGDIOBJ GdiTable::Add(GdiObject obj) {
  std::uintptr_t key = m_next;
  m_next += 4;
  m_objects.emplace(key, std::move(obj));
  return reinterpret_cast<HGDIOBJ>(key);
}

GdiObject* GdiTable::Find(const void* handle) {
  auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == m_objects.end() ? nullptr : &it->second;
}

bool GdiTable::Delete(const void* handle) {
  auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
  // Stock objects stay in the table, because m_stock goes on handing out their handles.
  if (it == m_objects.end() || it->second.stock) return false;
  m_objects.erase(it);
  return true;
}

HGDIOBJ GdiTable::Stock(int index) {
  auto it = m_stock.find(index);
  if (it != m_stock.end()) return it->second;
  GdiObject obj;
  obj.stock = true;
  switch (index) {
    case WHITE_BRUSH: obj.kind = GdiKind::Brush; obj.color = RGB(255, 255, 255); break;
    case BLACK_BRUSH: obj.kind = GdiKind::Brush; obj.color = RGB(0, 0, 0); break;
    case NULL_BRUSH: obj.kind = GdiKind::Brush; obj.hollow = true; break;
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
      obj.kind = GdiKind::Font;
      // A positive height is that of the character cell, a negative one that of the characters
      // themselves.
      obj.font.lfHeight = index == SYSTEM_FONT ? 16 : -12;
      obj.font.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
      for (int i = 0; u"MS Shell Dlg"[i] != 0; ++i) obj.font.lfFaceName[i] = u"MS Shell Dlg"[i];
      break;
    default:
      if (index >= 0x100) {  // system colour brushes: 0x100 + colour index
        obj.kind = GdiKind::Brush;
        int c = index - 0x100;
        obj.color = c == COLOR_BTNFACE ? RGB(240, 240, 240) : c == COLOR_WINDOW ? RGB(255, 255, 255) : RGB(0, 0, 0);
        break;
      }
      return nullptr;
  }
  HGDIOBJ h = Add(obj);
  m_stock.emplace(index, h);
  return h;
}

size_t GdiTable::LiveCount() const {
  size_t n = 0;
  // Stock objects are left out, so the first use of a stock brush does not change the count.
  for (const auto& [key, obj] : m_objects)
    if (!obj.stock) ++n;
  return n;
}

}  // namespace zplat
