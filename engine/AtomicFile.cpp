/*
 * Stores content under a path by way of a temporary file, and reads whole files back. Both public
 * writers end in Replace and differ in the permission mode they pass; only Write also passes on an
 * interrupt. Replace runs its steps in a fixed order, asking the interrupt before the open and
 * after each later step. Failures of the system calls up to the rename go through one local helper
 * that cleans up and words the reason.
 */
#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace Engine {
namespace {

// A write may take fewer bytes than asked, so the loop goes on from where it stopped: if 4 of 10
// bytes are taken, the next call offers the other 6. A size of zero succeeds without a call.
bool WriteBytes(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      // A signal arrived before any byte was written, so the same range is tried again.
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Creates a temporary file of a fresh name beside `path`: "<name>.new-XXXXXX".
// O_EXCL refuses any entry already there, a symbolic link or a folder
// included, so the write never lands anywhere but in a file it made itself.
int CreateTemporary(const std::filesystem::path& path, std::filesystem::path& temp, mode_t mode) {
  static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<unsigned long>(::getpid())};
  // sizeof counts the closing null and the upper bound is inclusive: 62 letters give a sizeof of
  // 63 and picks from 0 to 61.
  std::uniform_int_distribution<size_t> pick(0, sizeof(LETTERS) - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix = ".new-";
    for (int i = 0; i < 6; ++i) suffix += LETTERS[pick(random)];
    temp = path;
    temp += suffix;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // Only a name that is already taken is worth another attempt. Any other error returns at once,
    // with errno intact for the caller's message.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool AtomicFile::Write(const std::filesystem::path& path, const std::string& content, std::string* error,
                       const Interrupt& interrupt) {
  return Replace(path, content, 0644, error, interrupt);
}

bool AtomicFile::WriteOwnerOnly(const std::filesystem::path& path, const std::string& content, std::string* error) {
  return Replace(path, content, 0600, error, {});
}

bool AtomicFile::Replace(const std::filesystem::path& path, const std::string& content, unsigned mode,
                         std::string* error, const Interrupt& interrupt) {
  auto stop = [&](Step s) { return interrupt && interrupt(s); };
  std::filesystem::path temp;
  // A failed step removes the temporary file; a cut (a crash) leaves it.
  auto fail = [&](const char* what, int openFd = -1) {
    // Read first, since close and unlink may overwrite errno.
    int reason = errno;
    if (openFd >= 0) ::close(openFd);
    if (!temp.empty()) ::unlink(temp.c_str());
    if (error) *error = std::string(what) + ": " + std::strerror(reason);
    return false;
  };

  if (stop(Step::Open)) return false;
  int fd = CreateTemporary(path, temp, static_cast<mode_t>(mode));
  if (fd < 0) {
    // `temp` still holds the last name tried, which may be an entry that belongs to someone else.
    // Clearing it keeps the helper from unlinking that entry.
    temp.clear();
    return fail("cannot create temporary file");
  }
  // The split gives the interrupt a point with partial content: 5 bytes go out as 2, then 3.
  size_t half = content.size() / 2;
  if (!WriteBytes(fd, content.data(), half)) return fail("cannot write", fd);
  if (stop(Step::WriteHalf)) return ::close(fd), false;
  if (!WriteBytes(fd, content.data() + half, content.size() - half)) return fail("cannot write", fd);
  if (stop(Step::WriteAll)) return ::close(fd), false;
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete content.
  if (::fsync(fd) != 0) return fail("cannot flush", fd);
  if (stop(Step::Flush)) return ::close(fd), false;
  // The descriptor is not handed to the helper here, because close must not be called on it a
  // second time.
  if (::close(fd) != 0) return fail("cannot close");
  if (stop(Step::Close)) return false;
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace file");
  // From here on the new content is in place, even though an interrupted call returns false.
  if (stop(Step::Rename)) return false;
  // Make the rename itself durable.
  int dir = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened does not fail the write, as the file has already been replaced.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  stop(Step::SyncFolder);
  return true;
}

std::optional<std::string> AtomicFile::Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  // For an empty file this sets the fail bit of `out` only, so the result is an empty string
  // rather than no value.
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

}  // namespace Engine
