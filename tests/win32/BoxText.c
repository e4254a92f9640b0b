/* Prints the message of the program's open message box whose caption is the
   first argument, in UTF-8: what the box shows, read from its own window
   (Wine's boxes do not copy their text on Ctrl+C). Exit code 1 when no such
   box is open. A console program for the tests, run under Wine. */
#include <windows.h>
#include <stdio.h>

static BOOL CALLBACK PrintStatic(HWND child, LPARAM found) {
  wchar_t cls[32], text[1024];
  if (!GetClassNameW(child, cls, 32) || lstrcmpiW(cls, L"Static") != 0) return TRUE;
  int n = GetWindowTextW(child, text, 1024);
  if (n <= 0) return TRUE; /* the icon */
  char utf8[4096];
  int m = WideCharToMultiByte(CP_UTF8, 0, text, n, utf8, sizeof utf8, NULL, NULL);
  fwrite(utf8, 1, (size_t)m, stdout);
  *(BOOL*)found = TRUE;
  return TRUE;
}

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  HWND box = FindWindowW(L"#32770", argv[1]);
  if (box == NULL) return 1;
  BOOL found = FALSE;
  EnumChildWindows(box, PrintStatic, (LPARAM)&found);
  return found ? 0 : 1;
}
