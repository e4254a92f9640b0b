/*
 * Holds the registered bitmaps, icons and dialogs in one process-wide registry and decodes picture
 * bytes on first lookup. Registration copies the blob records but not the bytes they point to, so
 * those bytes must stay valid until the lookup that decodes them. A successful decode is cached by
 * id and later lookups share that picture object. IconHandle relies on this sharing, because it
 * recognises a picture by pointer.
 */
#include "Resources.h"

#include <map>
#include <vector>

namespace zplat {

namespace {

struct Registry {
  std::map<UINT, ResourceBlob> bitmaps, icons;
  std::map<UINT, std::map<int, ResourceBlob>> denserBitmaps;  // by id, then dpi
  std::map<UINT, DibPtr> decodedBitmaps, decodedIcons;
  std::map<UINT, const DialogTemplate*> dialogs;
  std::vector<DibPtr> iconHandles;  // handle n is iconHandles[n - 1]
};

Registry& Reg() {
  static Registry r;
  return r;
}

}  // namespace

// Entries below 96 dpi are skipped. A repeated id and dpi replaces the earlier blob, but a picture
// already decoded for that id stays in use.
void RegisterBitmaps(std::span<const ResourceBlob> bitmaps) {
  for (const ResourceBlob& b : bitmaps) {
    if (b.dpi == 96) Reg().bitmaps[b.id] = b;
    else if (b.dpi > 96) Reg().denserBitmaps[b.id][b.dpi] = b;
  }
}

void RegisterIcons(std::span<const ResourceBlob> icons) {
  for (const ResourceBlob& b : icons) Reg().icons[b.id] = b;
}

// Keeps the address, so the template must outlive later FindDialog calls.
void RegisterDialog(const DialogTemplate& dialog) { Reg().dialogs[dialog.id] = &dialog; }

DibPtr FindBitmap(UINT id) {
  Registry& r = Reg();
  if (auto it = r.decodedBitmaps.find(id); it != r.decodedBitmaps.end()) return it->second;
  auto it = r.bitmaps.find(id);
  if (it == r.bitmaps.end()) return nullptr;
  DibPtr dib = DecodeBmp({it->second.data, it->second.size});
  if (!dib) return nullptr;
  // The art is added to a copy, in ascending dpi order. Art that fails to decode is left out and
  // the lookup still succeeds.
  if (auto denser = r.denserBitmaps.find(id); denser != r.denserBitmaps.end()) {
    auto withArt = std::make_shared<Dib>(*dib);
    for (const auto& [dpi, blob] : denser->second)
      if (DibPtr art = DecodeBmp({blob.data, blob.size})) withArt->scaled.emplace_back(dpi, art);
    dib = withArt;
  }
  r.decodedBitmaps[id] = dib;
  return dib;
}

DibPtr FindIcon(UINT id) {
  Registry& r = Reg();
  if (auto it = r.decodedIcons.find(id); it != r.decodedIcons.end()) return it->second;
  auto it = r.icons.find(id);
  if (it == r.icons.end()) return nullptr;
  DibPtr dib = DecodeIco({it->second.data, it->second.size});
  if (dib) r.decodedIcons[id] = dib;
  return dib;
}

const DialogTemplate* FindDialog(UINT id) {
  auto it = Reg().dialogs.find(id);
  return it == Reg().dialogs.end() ? nullptr : it->second;
}

// Handles are multiples of 16: the first picture gets 16, the third 48. The list keeps a reference
// to each picture and never shrinks, so a handle stays valid.
HICON IconHandle(const DibPtr& picture) {
  if (!picture) return nullptr;
  auto& handles = Reg().iconHandles;
  for (size_t i = 0; i < handles.size(); ++i)
    if (handles[i] == picture) return reinterpret_cast<HICON>((i + 1) * 16);
  handles.push_back(picture);
  return reinterpret_cast<HICON>(handles.size() * 16);
}

DibPtr IconPicture(HICON icon) {
  auto n = reinterpret_cast<std::uintptr_t>(icon) / 16;
  auto& handles = Reg().iconHandles;
  // A value between two handles is refused: 40 / 16 gives 2, but 40 % 16 leaves 8.
  if (n == 0 || n > handles.size() || reinterpret_cast<std::uintptr_t>(icon) % 16 != 0) return nullptr;
  return handles[n - 1];
}

}  // namespace zplat
