/*
 * Carries calls both ways between the program and the scripts of a page. CallFunction writes its
 * arguments as JSON text behind kCallScript and evaluates that in the page's own world, where
 * described objects become frozen JavaScript objects kept once per document. A method of such an
 * object dispatches a `zimbrel-call` DOM event; kFrameScript, in the isolated world, adds the
 * frame's address and posts it on. Deliver decodes what arrives and passes it to WebViewEvents.
 * Install has to come before a document starts for that document to get the forwarding script.
 */
#include "GtkScriptBridge.h"

#include <cstdio>

#include "PageMessage.h"
#include "host/Text.h"

namespace zhost {

namespace {

// kFrameScript spells this name out again as a property of messageHandlers: change both together,
// or the script finds no handler.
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
// An object offers the methods the program described, each refusing calls of
// another shape (a TypeError) before they travel.
constexpr const char* kCallScript = R"JS((function (documentUrl, name, args) {
  if (location.origin !== new URL(documentUrl).origin) return;
  var f = window[name];
  if (typeof f !== 'function') return;
  if (!window.__zimbrelObjects)
    Object.defineProperty(window, '__zimbrelObjects', {value: new Map(), enumerable: false});
  var objects = window.__zimbrelObjects;
  // Messages carry primitives only: no value passes for an object.
  function accepts(kind, value) {
    return kind === 'null' ? value === null : kind !== 'object' && typeof value === kind;
  }
  function method(id, name, kinds) {
    return function () {
      var values = Array.prototype.slice.call(arguments);
      if (values.length !== kinds.length || !kinds.every(function (kind, i) { return accepts(kind, values[i]); }))
        throw new TypeError(name + ' takes (' + kinds.join(', ') + ')');
      document.dispatchEvent(new CustomEvent('zimbrel-call', {
        detail: JSON.stringify({object: id, method: name, args: values})}));
    };
  }
  function object(id, methods) {
    if (!objects.has(id)) {
      var o = {};
      methods.forEach(function (m) {
        Object.defineProperty(o, m.name, {value: method(id, m.name, m.args), enumerable: true});
      });
      objects.set(id, Object.freeze(o));
    }
    return objects.get(id);
  }
  f.apply(window, args.map(function (a) {
    return a !== null && typeof a === 'object' && 'zimbrelObject' in a ? object(a.zimbrelObject, a.methods) : a;
  }));
}))JS";

// The script's name of a value's kind: its typeof, and "null".
const char* KindName(PageValue::Kind kind) {
  // These words are compared with `typeof` in kCallScript's accepts(). It refuses "object" for
  // every value, so a method described with an Object parameter can't be called from the page.
  switch (kind) {
    case PageValue::Kind::Undefined: return "undefined";
    case PageValue::Kind::Null: return "null";
    case PageValue::Kind::Boolean: return "boolean";
    case PageValue::Kind::Number: return "number";
    case PageValue::Kind::String: return "string";
    case PageValue::Kind::Object: return "object";
  }
  return "object";
}

// [{"name": ..., "args": [kind names]}, ...]: names as JSON strings, never as script.
std::string JsonMethods(const PageMethods& methods) {
  std::string out = "[";
  // Null `methods` ends the loop before its size is read and gives "[]". One method `add` with two
  // numbers gives [{"name":"add","args":["number","number"]}].
  for (size_t i = 0; methods != nullptr && i < methods->size(); ++i) {
    const PageMethod& m = (*methods)[i];
    out += (i != 0 ? ",{\"name\":" : "{\"name\":") + JsonQuote(m.name) + ",\"args\":[";
    for (size_t k = 0; k < m.args.size(); ++k) out += std::string(k != 0 ? ",\"" : "\"") + KindName(m.args[k]) + "\"";
    out += "]}";
  }
  return out + "]";
}

std::string JsonValue(const PageValue& v) {
  switch (v.kind) {
    // JSON has no undefined, so the page's function receives null for both kinds.
    case PageValue::Kind::Undefined:
    case PageValue::Kind::Null: return "null";
    case PageValue::Kind::Boolean: return v.boolean ? "true" : "false";
    // 17 significant digits bring a double back exactly: 0.1 is written as 0.10000000000000001 and
    // reads back as the same number.
    case PageValue::Kind::Number: {
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.17g", v.number);
      return buffer;
    }
    case PageValue::Kind::String: return JsonQuote(v.text);
    case PageValue::Kind::Object:
      // kCallScript knows an object by the `zimbrelObject` key. It uses the methods only when the
      // document first sees the id; later calls hand out the same frozen object, even if the list
      // has changed.
      return "{\"zimbrelObject\":" + std::to_string(v.object) + ",\"methods\":" + JsonMethods(v.methods) + "}";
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
      // A unit is at most FFFF: six characters and the terminator fit.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out + "\"";
}

// A null `world` means the page's own world; a name selects an isolated one.
void GtkScriptBridge::AddScript(WebKitUserContentManager* content, const char* source,
                                WebKitUserScriptInjectionTime when, const char* world) {
  WebKitUserScript* script =
      world == nullptr
          ? webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, when, nullptr, nullptr)
          : webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, when, world, nullptr,
                                             nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The manager holds its own reference, so the one from creation is dropped here.
  webkit_user_script_unref(script);
}

void GtkScriptBridge::Install(WebKitUserContentManager* content) {
  AddScript(content, kFrameScript, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kHandler, GtkScriptBridge::kWorld);
}

// Takes away the message handler only; the script that Install added stays with the manager.
void GtkScriptBridge::Uninstall(WebKitUserContentManager* content) {
  webkit_user_content_manager_unregister_script_message_handler_in_world(content, kHandler, GtkScriptBridge::kWorld);
}

void GtkScriptBridge::CallFunction(WebKitWebView* view, const std::u16string& name,
                                   const std::vector<PageValue>& args) {
  // The address travels with the call because the script runs later, perhaps in another document:
  // kCallScript then drops the call if the origin differs. A view that has no address yet gets no
  // call.
  const char* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr) return;
  std::string list = "[";
  for (size_t i = 0; i < args.size(); ++i) list += (i != 0 ? "," : "") + JsonValue(args[i]);
  list += "]";
  std::string script = std::string(kCallScript) + "(" + JsonQuote(Utf16(uri)) + "," + JsonQuote(name) + "," + list + ");";
  // Runs in the page's own world, since the isolated one does not see the page's global functions.
  // With no callback given, a missing function or an exception goes unreported.
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void GtkScriptBridge::Deliver(WebViewEvents& events, WebKitJavascriptResult* result) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (value == nullptr || !jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  // Page scripts can dispatch `zimbrel-call` themselves, so a message need not have passed the
  // argument checks in kCallScript.
  std::optional<PageMessage> message = DecodePageMessage(text != nullptr ? text : "");
  g_free(text);
  if (!message) return;  // not a call: the page gets no answer, the program sees nothing
  events.OnPageCall(message->frame, message->top, message->object, message->method, message->args);
}

}  // namespace zhost
