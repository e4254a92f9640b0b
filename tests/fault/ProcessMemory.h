// The process's memory, for checks that it stays flat over a long run.
#pragma once

#include <cstddef>

namespace fault {

// Resident set size in bytes.
size_t ResidentBytes();
// Bytes handed out by malloc and not yet freed.
size_t HeapInUse();
// Under AddressSanitizer freed memory sits in quarantine, so neither figure
// says anything about leaks there; LeakSanitizer does that job instead.
bool MemoryFiguresMeaningful();

}  // namespace fault
