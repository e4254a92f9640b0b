// A page over the whole screen: its web view laid over the whole window,
// above the program's drawing and every other view, and the window made
// fullscreen. The layer is told nothing of it: it keeps the window's normal
// place and state, and the surface puts the window back there afterwards.
#pragma once

#include <gtk/gtk.h>

namespace zhost {

class GtkFullscreen {
 public:
  GtkFullscreen(GtkWindow* window, GtkOverlay* overlay) : m_window(window), m_overlay(overlay) {}
  GtkFullscreen(const GtkFullscreen&) = delete;
  GtkFullscreen& operator=(const GtkFullscreen&) = delete;

  // The web view shown over the whole screen, or null.
  GtkWidget* Page() const { return m_page; }
  // The whole window for the page, the normal rectangle for everyone else.
  GdkRectangle Allocation(GtkWidget* child, const GdkRectangle& normal) const;

  // `page`, a child of the overlay, covers the screen.
  void Enter(GtkWidget* page);
  // The normal layout again; with `tellPage` the page is asked to leave its
  // own fullscreen state too (it has not left it by itself).
  void Leave(bool tellPage);
  // Keeps the page above views added while it is fullscreen.
  void Raise();

 private:
  GtkWindow* m_window;
  GtkOverlay* m_overlay;
  GtkWidget* m_page = nullptr;
  int m_index = 0;  // the page's place among the overlay's children before
};

}  // namespace zhost
