#pragma once
// The disk under a test's takes: what the syncs of one watched file put on the disk itself, and a
// failure or a delay for each of them. A test links support/watched_disk.cpp, whose fdatasync takes
// the C library's place for the program linked into it (platform/file_sync.cpp calls it), on
// whatever thread syncs.
#include <QString>
#include <QtGlobal>
#include <chrono>

// What the watched file's syncs did so far.
struct DiskSyncs {
  int count = 0;
  qint64 size = 0;           // the file's size at the last of them
  quint32 headerCount = 0;   // the data size its header gave then
};

// One watch at a time, for as long as it lives; its syncs are counted from nothing.
class WatchedDisk {
 public:
  explicit WatchedDisk(const QString& path);
  ~WatchedDisk();
  WatchedDisk(const WatchedDisk&) = delete;
  WatchedDisk& operator=(const WatchedDisk&) = delete;

  // From now on every sync of the file fails with this errno (0: none does).
  void FailSyncs(int error);
  // From now on every sync of the file takes this long, as on a slow disk.
  void DelaySyncs(std::chrono::milliseconds delay);
  DiskSyncs Syncs() const;
};
