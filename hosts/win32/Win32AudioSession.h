// The sound of the process: its audio session on each output device, muted
// through the system's per-session volume while any web view asks for
// silence. The WebBrowser control has no mute of its own, and every page of
// the process plays through that session.
#pragma once

#include <optional>

namespace zhost {

class Win32AudioSession {
 public:
  // A view starts or stops asking for silence; each start is ended once.
  static void Silence(bool on);
  // Whether the process's session on the default output device is muted,
  // read back from the session object the mute was set on; none where there
  // is no such device. Any thread may ask.
  static std::optional<bool> Muted();

 private:
  // Mutes or unmutes the process's session on every active output device.
  static void Apply(bool mute);
};

}  // namespace zhost
