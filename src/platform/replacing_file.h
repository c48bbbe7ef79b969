#pragma once
#include <string>

// A file that another program writes under a name of its own beside its destination (a sibling
// file, made new, so never a file that was there, and no longer than the destination's name, so
// it fits wherever the destination fits), and that takes the destination's place in one step
// only once it is complete: an earlier file
// at the destination stays as it was until then, and whatever was written is removed if it never
// gets there. A destination that is a link is replaced where the link points. The new file gets
// the permissions of the file it replaces, or those of any new file.
class TReplacingFile {
 public:
  explicit TReplacingFile(const std::string& destination);
  // Removes the file unless it has replaced the destination.
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  // False when no file could be made: the destination's folder is missing or not writable, or
  // the destination is there but is not a file that may be written.
  bool Made() const { return !path_.empty(); }
  // The name to write under.
  const std::string& Path() const { return path_; }
  // Something was written: it is still a file, and not an empty one.
  bool Written() const;
  // Flushes it to the disk and puts it in the destination's place; true when it is there.
  bool Replace();

 private:
  std::string target_;
  std::string path_;
  bool replaced_ = false;
};
