#include "engine/core/file_write.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/helpers/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool writeText(const fs::path& file, const std::string& text, std::string& error) {
  return eng::writeFileWhole(file.string(), reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), error);
}

// Whatever was at the path (nothing, an older file, a symbolic link), the write leaves a regular
// file with the new bytes and the usual mode less the umask, and nothing else in the folder; a
// link is replaced itself, the file it pointed to keeps its bytes.
TEST(FileWriteWhole, LeavesOneRegularFileWithTheNewBytes) {
  const test::ScratchFolder dir("file_write");
  ASSERT_TRUE(dir.ok()) << dir.error();
  const fs::path folder = dir / "shots", elsewhere = dir / "elsewhere.png";
  const mode_t mask = ::umask(027);
  struct Case {
    const char* name;
    void (*before)(const fs::path& target, const fs::path& elsewhere);
  };
  const std::vector<Case> cases = {
      {"nothing there", [](const fs::path&, const fs::path&) {}},
      {"an older file", [](const fs::path& t, const fs::path&) { std::ofstream(t) << "an older, longer shot"; }},
      {"a link to a file elsewhere",
       [](const fs::path& t, const fs::path& e) {
         std::ofstream(e) << "the linked file";
         fs::create_symlink(e, t);
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder), fs::remove(elsewhere);
    fs::create_directories(folder);
    const fs::path target = folder / "shot.png";
    c.before(target, elsewhere);
    std::string error;
    ASSERT_TRUE(writeText(target, "new", error)) << c.name << ": " << error;
    struct stat st {};
    ASSERT_EQ(::lstat(target.c_str(), &st), 0) << c.name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
    EXPECT_EQ(st.st_mode & 0777, 0640u) << c.name << ": 0644 less the umask";
    EXPECT_EQ(readAll(target), "new") << c.name;
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"shot.png"}) << c.name << ": no temporary left";
    if (fs::exists(elsewhere)) {
      EXPECT_EQ(readAll(elsewhere), "the linked file") << c.name;
    }
  }
  ::umask(mask);
}

}  // namespace
