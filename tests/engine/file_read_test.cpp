#include "engine/core/file_read.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Log lines put the words after "is" or in brackets: "'x' (a symbolic link) under ...".
TEST(FileKind, NamesEachKindOfFileAsLstatSeesIt) {
  std::string pattern = (fs::temp_directory_path() / "file_kind_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::ofstream(dir / "file") << "text";
  fs::create_symlink("file", dir / "link");
  fs::create_directory(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = (dir / "socket").string();
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);

  struct Case {
    fs::path path;
    const char* words;
  };
  const Case cases[] = {
      {dir / "file", "a regular file"}, {dir / "link", "a symbolic link"}, {dir / "folder", "a folder"},
      {dir / "fifo", "a FIFO"},         {dir / "socket", "a socket"},      {"/dev/null", "a character device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    struct stat st {};
    ASSERT_EQ(lstat(c.path.c_str(), &st), 0);
    EXPECT_STREQ(eng::fileKindOf(st.st_mode), c.words);
  }
  EXPECT_STREQ(eng::fileKindOf(S_IFBLK | 0600), "a block device");
  close(sock);
  fs::remove_all(dir);
}

}  // namespace
