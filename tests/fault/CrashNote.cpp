#include "CrashNote.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <unistd.h>

// The sanitizers' runtime is there only in a sanitizer build.
#if defined(__SANITIZE_ADDRESS__)
#define FAULT_HAVE_SANITIZER_API 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FAULT_HAVE_SANITIZER_API 1
#endif
#endif
#ifdef FAULT_HAVE_SANITIZER_API
#include <sanitizer/common_interface_defs.h>
#endif

namespace fault {

namespace {

// Written from a signal handler: a fixed buffer, no allocation on the way out.
char g_note[512];

void WriteNote() {
  if (g_note[0] == 0) return;
  const char prefix[] = "\n*** died during: ";
  ssize_t ignored = write(STDERR_FILENO, prefix, sizeof prefix - 1);
  ignored = write(STDERR_FILENO, g_note, std::strlen(g_note));
  ignored = write(STDERR_FILENO, "\n", 1);
  (void)ignored;
}

void OnSignal(int sig) {
  WriteNote();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

bool Install() {
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    // A sanitizer that handles the signal itself reports through its death callback.
    if (old.sa_handler == SIG_DFL) std::signal(sig, OnSignal);
  }
#ifdef FAULT_HAVE_SANITIZER_API
  __sanitizer_set_death_callback(WriteNote);
#endif
  return true;
}

}  // namespace

void SetCrashNote(const std::string& note) {
  static const bool installed = Install();
  (void)installed;
  size_t n = std::min(note.size(), sizeof g_note - 1);
  std::memcpy(g_note, note.data(), n);
  g_note[n] = 0;
}

void ClearCrashNote() { g_note[0] = 0; }

}  // namespace fault
