// A web view laid over a surface, one per browser window of the layer, and
// what it reports back.
#pragma once

#include <string>
#include <vector>

#include "PageValue.h"
#include "Types.h"

namespace zhost {

// The layer's side of one web view. The view may go away during any call.
class WebViewEvents {
 public:
  // The page took the keyboard focus (a click into the view).
  virtual void OnFocused() = 0;
  // A key-down (repeat: auto-repeat) or key-up while the page has the
  // keyboard focus. True when the program consumed it: the page never sees it.
  virtual bool OnKey(KeyCode key, bool down, bool repeat) = 0;
  // A document finished loading (top frame or a sub-frame).
  virtual void OnDocumentComplete(bool topFrame, const std::u16string& url) = 0;
  // A page called `method` of an object the layer handed to it; `frameUrl` is
  // the address of the calling frame's document.
  virtual void OnPageCall(const std::u16string& frameUrl, bool topFrame, unsigned object,
                          const std::u16string& method, const std::vector<PageValue>& args) = 0;

 protected:
  ~WebViewEvents() = default;
};

class WebView {
 public:
  virtual ~WebView() = default;
  // Rectangle in the surface's client coordinates; hidden views keep their page.
  virtual void Place(const Rect& rc, bool visible) = 0;
  virtual void Navigate(const std::u16string& url) = 0;
  // The address of the top-level document; empty when none is loaded.
  virtual std::u16string DocumentUrl() = 0;
  // Whether the top-level document may have a global function of that name.
  virtual bool ScriptLookup(const std::u16string& name) = 0;
  // Calls that global function of the top-level document, if it is one.
  virtual void CallFunction(const std::u16string& name, const std::vector<PageValue>& args) = 0;
  // Silences the view's sound, or gives it back; the page runs on meanwhile.
  // Views start with their sound.
  virtual void SetMuted(bool muted) = 0;
};

}  // namespace zhost
