#pragma once
// Reads the game's own files (a store, a picture): only regular files, opened without blocking,
// whole within a size limit or just their start.
#include <cstddef>
#include <string>

namespace eng {

// What reading a file of the game's own (a store, an asset) came to.
struct FileRead {
  enum class Status { Ok, Missing, NotRegular, TooLarge, Failed };
  Status status = Status::Failed;
  std::string bytes;  // for Ok: the whole file (or its start)
  int error = 0;      // for Failed: the errno
  unsigned mode = 0;  // for NotRegular: the file's st_mode
};

// Reads a regular file of at most maxBytes. Anything else fails without reading: the open is
// non-blocking, so a FIFO never waits for a writer, and a device is never read from. The size
// is checked again as the file is read, since it may grow meanwhile.
FileRead readRegularFile(const std::string& path, std::size_t maxBytes);
// Reads the first bytes (at most that many) of a regular file of any size, on the same terms.
FileRead readRegularFileStart(const std::string& path, std::size_t bytes);

// What a file of this st_mode is, in words that follow "is" or stand in brackets: "a regular
// file", "a symbolic link" (an lstat mode), "a folder", "a FIFO", "a socket", "a character
// device", "a block device".
const char* fileKindOf(unsigned mode);
// The words of an errno value, for log lines ("No space left on device").
std::string errorText(int err);

}  // namespace eng
