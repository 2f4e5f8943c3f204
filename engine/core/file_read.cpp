#include "engine/core/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace eng {
namespace {

// How much more is asked for at a time once a file is found larger than it said.
constexpr std::size_t kChunk = 64 * 1024;

// Reads a regular file: all of it, of at most maxBytes (else TooLarge), or with start its first
// maxBytes whatever its size.
FileRead readRegular(const std::string& path, std::size_t maxBytes, bool start) {
  FileRead out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    out.status = errno == ENOENT ? FileRead::Status::Missing : FileRead::Status::Failed;
    out.error = errno;
    return out;
  }
  const auto finish = [&](FileRead::Status status) {
    if (status == FileRead::Status::Failed) out.error = errno;
    if (status != FileRead::Status::Ok) out.bytes.clear();
    out.status = status;
    ::close(fd);
    return out;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return finish(FileRead::Status::Failed);
  if (!S_ISREG(st.st_mode)) {
    out.mode = st.st_mode;
    return finish(FileRead::Status::NotRegular);
  }
  if (!start && static_cast<std::uintmax_t>(st.st_size) > maxBytes) return finish(FileRead::Status::TooLarge);
  // Read straight into the result, all of it at once while the file keeps its size: room for
  // one byte more than it has, so that the end is seen without another read. A file that
  // grows meanwhile is read on in chunks, up to the limit (a byte past it means too large).
  const std::size_t limit = start || maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
  std::size_t have = 0;
  out.bytes.resize(
      static_cast<std::size_t>(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(st.st_size) + 1, limit)));
  for (;;) {
    if (have == out.bytes.size()) {
      if (have == limit) return finish(start ? FileRead::Status::Ok : FileRead::Status::TooLarge);
      out.bytes.resize(std::min(have + kChunk, limit));
    }
    const ssize_t n = ::read(fd, out.bytes.data() + have, out.bytes.size() - have);
    if (n > 0) {
      have += static_cast<std::size_t>(n);
    } else if (n == 0) {
      out.bytes.resize(have);
      return finish(FileRead::Status::Ok);
    } else if (errno != EINTR) {
      return finish(FileRead::Status::Failed);
    }
  }
}

}  // namespace

FileRead readRegularFile(const std::string& path, std::size_t maxBytes) { return readRegular(path, maxBytes, false); }

FileRead readRegularFileStart(const std::string& path, std::size_t bytes) { return readRegular(path, bytes, true); }

const char* fileKindOf(unsigned mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "a file of an unknown kind";
}

std::string errorText(int err) { return std::generic_category().message(err); }

}  // namespace eng
