#pragma once
// A fresh folder for the files of one test, benchmark or fuzzing process, removed with all it
// holds when it goes. Made under the system's temporary folder, so TMPDIR is honoured.
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace test {

class ScratchFolder {
 public:
  // Makes TEMP/corvalen_STEM_XXXXXX; when it cannot, ok() is false and error() says why.
  explicit ScratchFolder(const std::string& stem) {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) {
      error_ = "no temporary folder: " + ec.message();
      return;
    }
    std::string pattern = (temp / ("corvalen_" + stem + "_XXXXXX")).string();
    if (mkdtemp(pattern.data()))
      path_ = pattern;
    else
      error_ = "cannot make a folder " + pattern + ": " + std::strerror(errno);
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (ok()) std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& error() const { return error_; }
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

  // Removes everything in the folder and keeps the folder.
  void clear() const {
    if (!ok()) return;
    std::error_code ec, ignored;
    for (std::filesystem::directory_iterator e(path_, ec), end; !ec && e != end; e.increment(ec))
      std::filesystem::remove_all(e->path(), ignored);
  }

 private:
  std::filesystem::path path_;
  std::string error_;
};

}  // namespace test
