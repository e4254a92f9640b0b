// WebGL drawn by a software rasterizer: 2D game engines batch sprites with
// a fragment shader that picks one of N textures through a chain of `if`s,
// N being the texture units the context reports. A software rasterizer
// runs every branch for every pixel, so the frame's cost grows with N, and
// Mesa's llvmpipe reports 32 where a GPU's cost does not depend on it.
// With software GL, pages see at most 8 texture units for fragment shaders
// (WebGL 1's minimum): an engine then batches 8 textures a draw and picks
// among 8, not 32, for each pixel. Real GPUs' figures stay as they are.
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
