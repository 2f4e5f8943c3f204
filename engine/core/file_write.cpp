#include "engine/core/file_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <random>

#include "engine/core/file_read.hpp"

namespace eng {
namespace {

// The folder part of the path ("" for a bare name) and the name.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The most of the file's name a temporary name repeats, so that a long name still leaves room
// within the file system's limit on a name (255 bytes).
constexpr std::size_t kNameInTemp = 64;

// A temporary name is hidden (a dot first) and does not end like the file, so a folder's
// "*.png" never counts a half-written one.
int createTemp(const std::string& path, std::string& temp, std::string& error) {
  std::string folder, name;
  splitPath(path, folder, name);
  const int fd = createFreshFile(folder + "." + name.substr(0, kNameInTemp) + ".", ".part", temp);
  if (fd >= 0) return fd;
  const int err = errno;
  error = err == EEXIST
              ? "cannot create a temporary file beside it: " + std::to_string(kFreshNameTries) +
                    " random names taken already"
              : "cannot create a file in " + (folder.empty() ? std::string("./") : folder) + ": " + errorText(err);
  return -1;
}

}  // namespace

std::string freshName(std::string_view before, std::string_view after) {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t bits = 0;
  try {
    std::random_device device;
    bits = (std::uint64_t{device()} << 32) ^ device();
  } catch (const std::exception&) {
    // No random source: the clock and the process, which still differ from run to run.
    bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<std::uint64_t>(::getpid()) << 40);
  }
  // Mixed with the count (splitmix64), so that a weak source repeats no name within a run.
  std::uint64_t z = bits + ++counter * 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name(before);
  for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(z >> shift) & 15];
  name += after;
  return name;
}

int createFreshFile(std::string_view before, std::string_view after, std::string& path) {
  for (int tries = 0; tries < kFreshNameTries; ++tries) {
    path = freshName(before, after);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  const int err = errno;
  path.clear();
  errno = err;
  return -1;
}

bool writeAll(int fd, const void* bytes, std::size_t size) {
  const auto* at = static_cast<const std::uint8_t*>(bytes);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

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
