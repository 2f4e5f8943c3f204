#pragma once
// Writing files: all of a buffer to a descriptor, and a file whole or not at all (the bytes go
// to a fresh temporary name beside it and are renamed into place once every write and the close
// succeeded, so a reader never sees a cut-off file and a failed write leaves what was there).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

// A name nobody can guess: before, 16 hex digits, after. The digits come from the system's
// random source (never the game's seeded one, so traces stay the same), mixed with a count so
// that no two names of a run repeat. A file created under it exclusively (O_CREAT|O_EXCL, or
// link()), drawn again when the name is taken, up to kFreshNameTries times, cannot have been
// taken in advance by anyone sharing the folder.
std::string freshName(std::string_view before, std::string_view after = {});
inline constexpr int kFreshNameTries = 16;
// Creates a new file for writing (mode 0644 less the umask) under a fresh name of that pattern,
// never one that exists of any kind; the name goes to path. -1 with errno set when it cannot
// (EEXIST: every name drawn was taken), path then empty.
int createFreshFile(std::string_view before, std::string_view after, std::string& path);

// Writes all the bytes to the descriptor, again after an interrupted or a short write; false
// with errno set when a write fails.
bool writeAll(int fd, const void* bytes, std::size_t size);

// Writes the bytes as the file at path. A path that names something other than a regular file
// or a symbolic link (a folder, a FIFO, a device) is refused without opening it, so nothing
// blocks; a symbolic link is replaced by the file, what it pointed to is left alone. The file is
// created with mode 0644 less the umask and is not synced (nothing here needs to survive a power
// loss). False with the reason in error ("is a FIFO", "cannot write ...: No space left on
// device") when it cannot; the temporary is removed then.
bool writeFileWhole(const std::string& path, const std::uint8_t* bytes, std::size_t size, std::string& error);

}  // namespace eng
