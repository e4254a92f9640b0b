// One player per running copy: each copy holds a profile of its own, its
// own cookies, storage and cache. The first copy holds profile 1, the
// folders the program always had; a copy started while others run the
// lowest-numbered one no running copy holds. A profile is held by a lock on
// a file of its data folder, which the system drops when the process ends,
// however it ends: a crash never strands a profile.
#pragma once

namespace zhost {

class ProfileLock {
 public:
  // Claims a profile and points the program's folders (AppFolders) at it.
  ProfileLock();
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  // 1, 2, ...; 0 when every profile is held and this copy keeps nothing.
  int Number() const { return m_number; }

 private:
  int m_fd = -1;
  int m_number = 0;
};

}  // namespace zhost
