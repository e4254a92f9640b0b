// Shell services: opening addresses, the notification area, special folders,
// bounded formatting.
#pragma once

#include "WinConst.h"
#include "host/Host.h"

// Opens `lpFile` with its default handler. Returns a value above 32 on success.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd);

// Formats into `pszDest` (capacity cchDest, always zero-terminated); knows %s, %d and %%.
int wnsprintfW(LPWSTR pszDest, int cchDest, LPCWSTR pszFmt, ...);

struct NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  WCHAR szInfo[256];
  UINT uVersion;
  WCHAR szInfoTitle[64];
  DWORD dwInfoFlags;
  GUID guidItem;
  HICON hBalloonIcon;
};
// The record's size in its documented 32-bit layout, which cbSize carries.
constexpr DWORD NOTIFYICONDATAW_SIZE = 956;
constexpr DWORD NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1, NIF_ICON = 0x2, NIF_TIP = 0x4;
BOOL Shell_NotifyIconW(DWORD dwMessage, NOTIFYICONDATAW* lpData);

BOOL SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate);

namespace zplat {
// Forgets the notification-area icons of the host that goes away.
void ForgetTrayIcons();
}  // namespace zplat
