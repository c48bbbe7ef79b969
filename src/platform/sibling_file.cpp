/*
 * Makes a new file beside a path, under a random name no longer than the path's own name.
 * SiblingName builds each candidate, and CreateSiblingFile opens it exclusively in the path's
 * folder, trying up to 100 names.
 */
#include "platform/sibling_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace {
constexpr size_t kRandomLetters = 6;

std::string RandomLetters(size_t count) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // One generator per thread, seeded once from the system's random device, so threads never share
  // its state.
  thread_local std::mt19937 generator{std::random_device{}()};
  // sizeof counts the closing zero, so the indexes run from 0 to 61 over the 62 letters and
  // digits.
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::string letters(count, ' ');
  for (char& letter : letters) letter = kLetters[pick(generator)];
  return letters;
}

// As long as name, never longer.
std::string SiblingName(const std::string& name) {
  const size_t marks = 2 + kRandomLetters;  // "." and "~" around the random letters
  std::string sibling;
  if (name.size() < 2) return RandomLetters(1);
  sibling += '.';
  // A 5-byte name such as "a.wav" becomes "." and 4 random letters, still 5 bytes.
  if (name.size() < marks) return sibling.append(RandomLetters(name.size() - 1));
  // A 12-byte name keeps its first 4 bytes: 1 + 4 + 1 + 6 is 12 again.
  size_t kept = name.size() - marks;
  while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;  // a whole UTF-8 character
  return sibling.append(name, 0, kept).append(1, '~').append(RandomLetters(kRandomLetters));
}
}  // namespace

int CreateSiblingFile(const std::string& path, unsigned mode, std::string& siblingPath) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = path.substr(folder.size());
  if (name.empty()) return -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = folder + SiblingName(name);
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      siblingPath = candidate;
      return fd;
    }
    // Only a clash with an existing name earns another try; any other error ends the search.
    if (errno != EEXIST) return -1;
  }
  return -1;
}
