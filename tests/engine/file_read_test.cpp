// Reading the game's own files: whole within a limit, or their start, at the limit's edges;
// the words the logs use for each kind of file.
#include "engine/core/file_read.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/helpers/scratch_folder.hpp"

namespace {

using Status = eng::FileRead::Status;

class FileReadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()) << dir_.error(); }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  test::ScratchFolder dir_{"read"};
};

// A file of exactly the limit is read, a byte more is too large; a start is the file's first
// bytes, or the whole of a shorter file. Files larger than one read of the reader's chunk are
// read whole as well.
TEST_F(FileReadTest, WholeFilesAndStartsAtTheLimit) {
  const std::string big(200 * 1024 + 7, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    bool start;
    std::size_t max;
    Status status;
    std::string want;
  };
  const Case cases[] = {
      {"empty", "", false, 8, Status::Ok, ""},
      {"at the limit", "12345678", false, 8, Status::Ok, "12345678"},
      {"a byte over", "123456789", false, 8, Status::TooLarge, ""},
      {"large", big, false, big.size(), Status::Ok, big},
      {"large, a byte over", big, false, big.size() - 1, Status::TooLarge, ""},
      {"start of a longer file", "123456789", true, 4, Status::Ok, "1234"},
      {"start of a shorter file", "12", true, 4, Status::Ok, "12"},
      {"start of nothing", "12", true, 0, Status::Ok, ""},
  };
  for (const Case& c : cases) {
    const std::string path = file("f", c.bytes);
    const eng::FileRead r = c.start ? eng::readRegularFileStart(path, c.max) : eng::readRegularFile(path, c.max);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_TRUE(r.bytes == c.want) << c.what << ": " << r.bytes.size() << " bytes";
  }
}

// What is not a regular file is refused at once, saying what it is, and a FIFO with no writer
// does not hold the reader.
TEST_F(FileReadTest, OnlyRegularFilesAreRead) {
  const std::string fifo = dir_.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir_.str()}) {
    const eng::FileRead r = eng::readRegularFile(path, 64);
    EXPECT_EQ(r.status, Status::NotRegular) << path;
    EXPECT_STREQ(eng::fileKindOf(r.mode), path == fifo ? "a FIFO" : "a folder");
  }
  EXPECT_EQ(eng::readRegularFile(dir_.file("none"), 64).status, Status::Missing);
}

namespace fs = std::filesystem;

// Log lines put the words after "is" or in brackets: "'x' (a symbolic link) under ...".
TEST(FileKind, NamesEachKindOfFileAsLstatSeesIt) {
  const test::ScratchFolder folder("file_kind");
  ASSERT_TRUE(folder.ok()) << folder.error();
  const fs::path& dir = folder.path();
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
}

}  // namespace
