#include "Win32AudioSession.h"

#include "Win32Api.h"
#include "Win32ComRef.h"

#include <audioclient.h>
#include <audiopolicy.h>
#include <mmdeviceapi.h>

#include <map>
#include <mutex>
#include <string>

namespace zhost {

namespace {

int g_silenced = 0;        // views asking for silence
std::mutex g_volumesLock;  // Muted() may be asked from another thread

// The volume of this process's default session (the one its streams join
// unless they name another) on each device met, by the device's id. Held for
// the process's life (never released, also not after COM has gone): the same
// session object is set and read back each time.
std::map<std::wstring, ComRef<ISimpleAudioVolume>>& Volumes() {
  static auto* volumes = new std::map<std::wstring, ComRef<ISimpleAudioVolume>>();
  return *volumes;
}

ComRef<IMMDeviceEnumerator> Devices() {
  ComRef<IMMDeviceEnumerator> devices;
  devices.Took(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                devices.OutVoid()));
  return devices;
}

// The session's volume on `device`, or null.
ISimpleAudioVolume* SessionVolume(IMMDevice* device) {
  LPWSTR id = nullptr;
  if (FAILED(device->GetId(&id))) return nullptr;
  std::wstring key = id;
  CoTaskMemFree(id);
  ComRef<ISimpleAudioVolume>& volume = Volumes()[key];
  ComRef<IAudioSessionManager> sessions;
  if (!volume && sessions.Took(device->Activate(__uuidof(IAudioSessionManager), CLSCTX_ALL, nullptr,
                                                sessions.OutVoid())))
    volume.Took(sessions->GetSimpleAudioVolume(nullptr, FALSE, volume.Out()));
  return volume.Get();
}

}  // namespace

void Win32AudioSession::Silence(bool on) {
  bool before = g_silenced > 0;
  g_silenced += on ? 1 : -1;
  if (g_silenced < 0) g_silenced = 0;
  if ((g_silenced > 0) != before) Apply(g_silenced > 0);
}

void Win32AudioSession::Apply(bool mute) {
  // Every active device, not just the default one: a page may play on any.
  std::lock_guard<std::mutex> hold(g_volumesLock);
  ComRef<IMMDeviceEnumerator> devices = Devices();
  ComRef<IMMDeviceCollection> outputs;
  UINT count = 0;
  if (!devices || !outputs.Took(devices->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, outputs.Out())) ||
      FAILED(outputs->GetCount(&count)))
    return;
  for (UINT i = 0; i < count; ++i) {
    ComRef<IMMDevice> device;
    if (!device.Took(outputs->Item(i, device.Out()))) continue;
    if (ISimpleAudioVolume* volume = SessionVolume(device.Get())) volume->SetMute(mute ? TRUE : FALSE, nullptr);
  }
}

std::optional<bool> Win32AudioSession::Muted() {
  std::lock_guard<std::mutex> hold(g_volumesLock);
  ComRef<IMMDeviceEnumerator> devices = Devices();
  ComRef<IMMDevice> device;
  if (!devices || !device.Took(devices->GetDefaultAudioEndpoint(eRender, eConsole, device.Out())))
    return std::nullopt;
  BOOL muted = FALSE;
  ISimpleAudioVolume* volume = SessionVolume(device.Get());
  if (volume == nullptr || FAILED(volume->GetMute(&muted))) return std::nullopt;
  return muted != FALSE;
}

}  // namespace zhost
