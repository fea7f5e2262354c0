#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Engine {
namespace {

bool WriteBytes(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool AtomicFile::Write(const std::filesystem::path& path, const std::string& content, std::string* error,
                       const Interrupt& interrupt) {
  auto stop = [&](Step s) { return interrupt && interrupt(s); };
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  std::filesystem::path temp = path;
  temp += ".new";

  if (stop(Step::Open)) return false;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create temporary file");
  size_t half = content.size() / 2;
  if (!WriteBytes(fd, content.data(), half)) return ::close(fd), fail("cannot write");
  if (stop(Step::WriteHalf)) return ::close(fd), false;
  if (!WriteBytes(fd, content.data() + half, content.size() - half)) return ::close(fd), fail("cannot write");
  if (stop(Step::WriteAll)) return ::close(fd), false;
  if (::fsync(fd) != 0) return ::close(fd), fail("cannot flush");
  if (stop(Step::Flush)) return ::close(fd), false;
  if (::close(fd) != 0) return fail("cannot close");
  if (stop(Step::Close)) return false;
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace file");
  if (stop(Step::Rename)) return false;
  // Make the rename itself durable.
  int dir = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

}  // namespace Engine
