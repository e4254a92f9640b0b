// Carries the automation bridge between the layer and pages on WebKit.
//
// The layer hands objects to a page's global function (WebViewCallFunction);
// a page calls them back (WebViewEvents::OnPageCall). Pages run in WebKit's web
// process, so a call cannot wait for the program's answer: the page-side
// object refuses what the program would refuse (it throws), and the program
// checks every call again. Calls travel through a script running in an
// isolated world of each frame, which alone can reach the message handler and
// which reports its own frame's address: a frame cannot speak for another.
#pragma once

#include <string>
#include <vector>

#include "host/Host.h"

#include <webkit2/webkit2.h>

namespace zhost {

class GtkScriptBridge {
 public:
  // Adds the frame script and the message handler to a view's content manager.
  static void Install(WebKitUserContentManager* content);
  // Adds `source` to every frame of the views of `content`, in `world` (the
  // page's own world when null).
  static void AddScript(WebKitUserContentManager* content, const char* source,
                        WebKitUserScriptInjectionTime when, const char* world = kWorld);
  static void Uninstall(WebKitUserContentManager* content);
  // The isolated script world of the program's own page scripts.
  static constexpr const char* kWorld = "zimbrel";
  // The signal the handler's messages arrive on.
  static constexpr const char* kMessageSignal = "script-message-received::zimbrelCall";

  // Calls the top-level document's global function `name`, if it is one and
  // the document is still the one at `documentUrl`.
  static void CallFunction(WebKitWebView* view, const std::u16string& name, const std::vector<PageValue>& args);
  // Decodes a message of the handler and passes the call to the layer.
  static void Deliver(WebViewEvents& events, WebKitJavascriptResult* result);
};

// A JSON string literal (ASCII only) for embedding text in scripts.
std::string JsonQuote(const std::u16string& text);

}  // namespace zhost
