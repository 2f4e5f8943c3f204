#include "engine/core/file_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "engine/core/file_read.hpp"

namespace eng {
namespace {

constexpr int kTempNames = 100;

std::string errorText(int err) { return std::generic_category().message(err); }

// The folder part of the path ("" for a bare name) and the name.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The most of the file's name a temporary name repeats, so that a long name still leaves room
// within the file system's limit on a name (255 bytes).
constexpr std::size_t kNameInTemp = 64;

// A hidden name beside the file that no other writer picks: this process's id and a count
// that no two writes of it share. It does not end like the file, so a folder's "*.png" never
// counts a half-written one.
std::string tempName(const std::string& folder, const std::string& name, unsigned serial) {
  return folder + "." + name.substr(0, kNameInTemp) + "." + std::to_string(::getpid()) + "-" + std::to_string(serial) +
         ".part";
}

int createTemp(const std::string& path, std::string& temp, std::string& error) {
  static std::atomic<unsigned> serial{0};
  std::string folder, name;
  splitPath(path, folder, name);
  for (int tries = 0; tries < kTempNames; ++tries) {
    temp = tempName(folder, name, serial++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      error = "cannot create a file in " + (folder.empty() ? std::string("./") : folder) + ": " + errorText(errno);
      temp.clear();
      return -1;
    }
  }
  error = "cannot create a temporary file beside it: " + std::to_string(kTempNames) + " names taken already";
  temp.clear();
  return -1;
}

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool writeFileWhole(const std::string& path, const std::uint8_t* bytes, std::size_t size, std::string& error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
      error = std::string("is ") + fileKindOf(st.st_mode) + ", not replaced";
      return false;
    }
  } else if (errno != ENOENT) {
    error = errorText(errno);
    return false;
  }
  std::string temp;
  const int fd = createTemp(path, temp, error);
  if (fd < 0) return false;
  const auto fail = [&](const char* what, int err) {
    error = std::string(what) + " " + temp + ": " + errorText(err);
    ::unlink(temp.c_str());
    return false;
  };
  if (!writeAll(fd, bytes, size)) {
    const int err = errno;
    ::close(fd);
    return fail("cannot write", err);
  }
  // A file system may report a failed write only when the file is closed (NFS, a full quota).
  if (::close(fd) != 0) return fail("cannot close", errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot rename into place", errno);
  return true;
}

}  // namespace eng
