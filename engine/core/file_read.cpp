/*
 * Reads a whole file into memory under a byte limit and words the kind of a file that is not
 * regular. Type and size are checked on the open descriptor, so they belong to the file being read
 * even if the path is replaced meanwhile.
 */
#include "engine/core/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace eng {

FileRead readRegularFile(const std::string& path, std::size_t maxBytes) {
  FileRead out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    out.status = errno == ENOENT ? FileRead::Status::Missing : FileRead::Status::Failed;
    out.error = errno;
    return out;
  }
  const auto finish = [&](FileRead::Status status) {
    // Taken before close(), which may overwrite errno.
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
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return finish(FileRead::Status::TooLarge);
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      // Exactly maxBytes still passes: with a limit of 5000, reads of 4096 and 904 bytes are
      // accepted, and one byte more gives TooLarge with the partial bytes cleared.
      if (out.bytes.size() + static_cast<std::size_t>(n) > maxBytes) return finish(FileRead::Status::TooLarge);
      out.bytes.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return finish(FileRead::Status::Ok);
    } else if (errno != EINTR) {
      return finish(FileRead::Status::Failed);
    }
  }
}

const char* fileKindOf(unsigned mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a regular file";
}

}  // namespace eng
