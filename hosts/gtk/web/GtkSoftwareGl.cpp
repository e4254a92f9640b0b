#include "GtkSoftwareGl.h"

#include <cstring>
#include <dirent.h>

#include "GtkScriptBridge.h"

namespace zhost {

namespace {

// In the page's own world, before its scripts: getParameter answers
// MAX_TEXTURE_IMAGE_UNITS with at most the least each WebGL version must
// offer (8 for WebGL 1, 16 for WebGL 2), so no page is told less than the
// standard promises; every other query, and the GL itself, are untouched.
constexpr const char* kCapScript =
    "(function () {\n"
    "  var UNITS = 0x8872;\n"
    "  [[window.WebGLRenderingContext, 8], [window.WebGL2RenderingContext, 16]].forEach(function (pair) {\n"
    "    var type = pair[0], CAP = pair[1];\n"
    "    if (!type) return;\n"
    "    var get = type.prototype.getParameter;\n"
    "    Object.defineProperty(type.prototype, 'getParameter', { configurable: true, writable: true,\n"
    "      value: function getParameter(name) {\n"
    "        var value = get.apply(this, arguments);\n"
    "        return name === UNITS && value > CAP ? CAP : value;\n"
    "      } });\n"
    "  });\n"
    "})();\n";

bool HasRenderNode() {
  DIR* dir = opendir("/dev/dri");
  if (dir == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) found = true;
  }
  closedir(dir);
  return found;
}

}  // namespace

bool GtkSoftwareGl::InUse() {
  static const bool software = [] {
    const char* forced = g_getenv("LIBGL_ALWAYS_SOFTWARE");
    return (forced != nullptr && std::strcmp(forced, "0") != 0 && *forced != '\0') || !HasRenderNode();
  }();
  return software;
}

void GtkSoftwareGl::Install(WebKitUserContentManager* content) {
  if (!InUse()) return;
  GtkScriptBridge::AddScript(content, kCapScript, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr);
}

}  // namespace zhost
