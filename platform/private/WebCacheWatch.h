// Internal to the layer: files deleted from the web engine's disk cache mean
// the engine's memory cache must go too, or pages would still come from it.
#pragma once

#include <string>

namespace zplat {

class WebCacheWatch {
 public:
  // A file was deleted: when it lay in the engine's disk cache, the engine
  // drops its memory cache once the current message is handled.
  static void FileDeleted(const std::string& nativePath);
};

}  // namespace zplat
