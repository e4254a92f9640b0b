// A line printed when the process dies of a signal or a sanitizer report,
// so a crash in a long random run still says how to replay it.
#pragma once

#include <string>

namespace fault {

// Installs the handlers once; later calls only replace the note.
void SetCrashNote(const std::string& note);
void ClearCrashNote();

}  // namespace fault
