// WebGL drawn by a software rasterizer: 2D game engines batch sprites with
// a fragment shader that picks one of N textures through a chain of `if`s,
// N being the texture units the context reports. A software rasterizer
// runs every branch for every pixel, so the frame's cost grows with N, and
// Mesa's llvmpipe reports 32 where a GPU's cost does not depend on it.
// With software GL, a context reports for fragment shaders at most the
// texture units its WebGL version must offer, and so never less than it
// promises: 8 on WebGL 1, 16 on WebGL 2. An engine then picks among 8 or
// 16, not 32, for each pixel. Real GPUs' figures stay as they are.
#pragma once

#include <webkit2/webkit2.h>

namespace zhost {

class GtkSoftwareGl {
 public:
  // True when WebGL is drawn without a GPU: no render node, or Mesa told
  // to use software.
  static bool InUse();
  // Gives the pages of `content` the smaller figure when InUse().
  static void Install(WebKitUserContentManager* content);
};

}  // namespace zhost
