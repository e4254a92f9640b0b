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
  // Claims a profile and points the program's folders (AppFolders) at it;
  // with every profile held, at none: this copy then keeps nothing.
  ProfileLock();
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

 private:
  int m_fd = -1;  // the lock file's, while this copy holds a profile
};

}  // namespace zhost
