#include "Win32AudioSession.h"

#include "Win32Api.h"

#include <audioclient.h>
#include <audiopolicy.h>
#include <mmdeviceapi.h>

#include <map>
#include <mutex>
#include <string>

namespace zhost {

namespace {

int g_silenced = 0;  // views asking for silence
std::mutex g_volumesLock;  // Muted() may be asked from another thread

// The volume of this process's default session (the one its streams join
// unless they name another) on each device met, by the device's id. Held for
// the process's life: the same session object is set and read back each time.
std::map<std::wstring, ISimpleAudioVolume*>& Volumes() {
  static auto* volumes = new std::map<std::wstring, ISimpleAudioVolume*>();
  return *volumes;
}

IMMDeviceEnumerator* Devices() {
  IMMDeviceEnumerator* devices = nullptr;
  if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                              reinterpret_cast<void**>(&devices))))
    return nullptr;
  return devices;
}

// The session's volume on `device`, or null.
ISimpleAudioVolume* SessionVolume(IMMDevice* device) {
  LPWSTR id = nullptr;
  if (FAILED(device->GetId(&id))) return nullptr;
  std::wstring key = id;
  CoTaskMemFree(id);
  ISimpleAudioVolume*& volume = Volumes()[key];
  if (volume != nullptr) return volume;
  IAudioSessionManager* sessions = nullptr;
  if (SUCCEEDED(device->Activate(__uuidof(IAudioSessionManager), CLSCTX_ALL, nullptr,
                                 reinterpret_cast<void**>(&sessions)))) {
    if (FAILED(sessions->GetSimpleAudioVolume(nullptr, FALSE, &volume))) volume = nullptr;
    sessions->Release();
  }
  return volume;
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
  IMMDeviceEnumerator* devices = Devices();
  if (devices == nullptr) return;
  IMMDeviceCollection* outputs = nullptr;
  UINT count = 0;
  if (SUCCEEDED(devices->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &outputs)) &&
      SUCCEEDED(outputs->GetCount(&count))) {
    for (UINT i = 0; i < count; ++i) {
      IMMDevice* device = nullptr;
      if (FAILED(outputs->Item(i, &device))) continue;
      if (ISimpleAudioVolume* volume = SessionVolume(device)) volume->SetMute(mute ? TRUE : FALSE, nullptr);
      device->Release();
    }
  }
  if (outputs != nullptr) outputs->Release();
  devices->Release();
}

std::optional<bool> Win32AudioSession::Muted() {
  std::lock_guard<std::mutex> hold(g_volumesLock);
  IMMDeviceEnumerator* devices = Devices();
  if (devices == nullptr) return std::nullopt;
  std::optional<bool> muted;
  IMMDevice* device = nullptr;
  if (SUCCEEDED(devices->GetDefaultAudioEndpoint(eRender, eConsole, &device))) {
    BOOL value = FALSE;
    if (ISimpleAudioVolume* volume = SessionVolume(device); volume != nullptr && SUCCEEDED(volume->GetMute(&value)))
      muted = value != FALSE;
    device->Release();
  }
  devices->Release();
  return muted;
}

}  // namespace zhost
