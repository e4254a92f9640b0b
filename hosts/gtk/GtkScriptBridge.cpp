/*
 * Carries calls between the program and a page's script, both ways. CallFunction evaluates
 * kCallScript in the page's own world, where object arguments turn into frozen objects with a
 * JSCallCpp method. Such a method fires a DOM event, which the script added by Install hears from
 * its isolated world and posts to the message handler as JSON; Deliver decodes that and raises
 * OnPageCall. The worlds share the document but not their globals, so the event carries its call
 * as a string.
 */
#include "GtkScriptBridge.h"

#include <cstdio>

#include "PageMessage.h"
#include "host/Text.h"

namespace zhost {

namespace {

// kFrameScript spells this name out too; the two must stay the same, or its messages reach no
// handler.
constexpr const char* kHandler = "zimbrelCall";

// In the isolated world of every frame: forwards the calls that objects of
// this document make, with this frame's own address.
constexpr const char* kFrameScript = R"JS((function () {
  var handler = window.webkit.messageHandlers.zimbrelCall;
  document.addEventListener('zimbrel-call', function (event) {
    if (typeof event.detail !== 'string') return;
    var call;
    try { call = JSON.parse(event.detail); } catch (e) { return; }
    if (!call || typeof call !== 'object') return;
    handler.postMessage(JSON.stringify({frame: String(location.href), top: window === window.top,
                                        object: call.object, method: call.method, args: call.args}));
  }, true);
})();)JS";

// In the top-level document's own world: hands objects to a global function.
// An object offers JSCallCpp(title, address) and refuses any other shape.
constexpr const char* kCallScript = R"JS((function (documentUrl, name, args) {
  if (location.origin !== new URL(documentUrl).origin) return;
  var f = window[name];
  if (typeof f !== 'function') return;
  if (!window.__zimbrelObjects)
    Object.defineProperty(window, '__zimbrelObjects', {value: new Map(), enumerable: false});
  var objects = window.__zimbrelObjects;
  function object(id) {
    if (!objects.has(id)) {
      objects.set(id, Object.freeze({
        JSCallCpp: function (title, address) {
          if (arguments.length !== 2 || typeof title !== 'string' || typeof address !== 'string')
            throw new TypeError('JSCallCpp takes two strings: a title and an address');
          document.dispatchEvent(new CustomEvent('zimbrel-call', {
            detail: JSON.stringify({object: id, method: 'JSCallCpp', args: [title, address]})}));
        }
      }));
    }
    return objects.get(id);
  }
  f.apply(window, args.map(function (a) {
    return a !== null && typeof a === 'object' && 'zimbrelObject' in a ? object(a.zimbrelObject) : a;
  }));
}))JS";

// JSON has no undefined, so it goes as null. An object travels as its number, {"zimbrelObject":7},
// which kCallScript swaps for the page's object of that number.
std::string JsonValue(const PageValue& v) {
  switch (v.kind) {
    case PageValue::Kind::Undefined:
    case PageValue::Kind::Null: return "null";
    case PageValue::Kind::Boolean: return v.boolean ? "true" : "false";
    case PageValue::Kind::Number: {
      char buffer[40];
      // 17 significant digits bring a double back exactly: 0.1 is written as 0.10000000000000001.
      std::snprintf(buffer, sizeof buffer, "%.17g", v.number);
      return buffer;
    }
    case PageValue::Kind::String: return JsonQuote(v.text);
    case PageValue::Kind::Object: return "{\"zimbrelObject\":" + std::to_string(v.object) + "}";
  }
  return "null";
}

}  // namespace

std::string JsonQuote(const std::u16string& text) {
  std::string out = "\"";
  for (char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out + "\"";
}

// Script and handler must be in the same world, since the handler is visible only in the one it is
// registered for.
void GtkScriptBridge::Install(WebKitUserContentManager* content) {
  WebKitUserScript* script = webkit_user_script_new_for_world(
      kFrameScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, GtkScriptBridge::kWorld,
      nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The manager keeps its own reference to the script.
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kHandler, GtkScriptBridge::kWorld);
}

// Takes back the handler alone; the user script stays with the manager.
void GtkScriptBridge::Uninstall(WebKitUserContentManager* content) {
  webkit_user_content_manager_unregister_script_message_handler_in_world(content, kHandler, GtkScriptBridge::kWorld);
}

void GtkScriptBridge::CallFunction(WebKitWebView* view, const std::u16string& name,
                                   const std::vector<PageValue>& args) {
  const char* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr) return;
  std::string list = "[";
  for (size_t i = 0; i < args.size(); ++i) list += (i != 0 ? "," : "") + JsonValue(args[i]);
  list += "]";
  // The script runs later, perhaps in another document, so it gets the address seen now and does
  // nothing if the origin has changed.
  std::string script = std::string(kCallScript) + "(" + JsonQuote(Utf16(uri)) + "," + JsonQuote(name) + "," + list + ");";
  // The null world name means the page's own world, where its functions live. With no callback,
  // the function's result and errors are dropped.
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// The frame script posts strings, so other values are dropped before decoding.
void GtkScriptBridge::Deliver(WebViewEvents& events, WebKitJavascriptResult* result) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (value == nullptr || !jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  std::optional<PageMessage> message = DecodePageMessage(text != nullptr ? text : "");
  g_free(text);
  if (!message) return;  // not a call: the page gets no answer, the program sees nothing
  events.OnPageCall(message->frame, message->top, message->object, message->method, message->args);
}

}  // namespace zhost
