#include "Win32AudioSession.h"

#include "Win32Api.h"

#include <audioclient.h>
#include <audiopolicy.h>
#include <mmdeviceapi.h>

namespace zhost {

namespace {

int g_silenced = 0;  // views asking for silence

IMMDeviceEnumerator* Devices() {
  IMMDeviceEnumerator* devices = nullptr;
  if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                              reinterpret_cast<void**>(&devices))))
    return nullptr;
  return devices;
}

// The volume of this process's own session (the one its streams join unless
// they name another) on `device`, or null.
ISimpleAudioVolume* SessionVolume(IMMDevice* device) {
  IAudioSessionManager* sessions = nullptr;
  ISimpleAudioVolume* volume = nullptr;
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
  IMMDeviceEnumerator* devices = Devices();
  if (devices == nullptr) return;
  IMMDeviceCollection* outputs = nullptr;
  UINT count = 0;
  if (SUCCEEDED(devices->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &outputs)) &&
      SUCCEEDED(outputs->GetCount(&count))) {
    for (UINT i = 0; i < count; ++i) {
      IMMDevice* device = nullptr;
      if (FAILED(outputs->Item(i, &device))) continue;
      if (ISimpleAudioVolume* volume = SessionVolume(device)) {
        volume->SetMute(mute ? TRUE : FALSE, nullptr);
        volume->Release();
      }
      device->Release();
    }
  }
  if (outputs != nullptr) outputs->Release();
  devices->Release();
}

bool Win32AudioSession::Muted() {
  IMMDeviceEnumerator* devices = Devices();
  if (devices == nullptr) return false;
  BOOL muted = FALSE;
  IMMDevice* device = nullptr;
  if (SUCCEEDED(devices->GetDefaultAudioEndpoint(eRender, eConsole, &device))) {
    if (ISimpleAudioVolume* volume = SessionVolume(device)) {
      if (FAILED(volume->GetMute(&muted))) muted = FALSE;
      volume->Release();
    }
    device->Release();
  }
  devices->Release();
  return muted != FALSE;
}

}  // namespace zhost
