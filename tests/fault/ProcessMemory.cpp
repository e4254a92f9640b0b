/*
 * Reads the process's memory figures from the kernel and from glibc's allocator.
 */
#include "ProcessMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

namespace fault {

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  // Blocks that malloc maps separately are counted in hblkhd and not in uordblks, so both are
  // needed.
  return info.uordblks + info.hblkhd;
}

bool MemoryFiguresMeaningful() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#else
  return true;
#endif
#else
  return true;
#endif
}

}  // namespace fault
