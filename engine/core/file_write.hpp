#pragma once
// Writing a file whole or not at all: the bytes go to a fresh temporary name beside it and are
// renamed into place once every write and the close succeeded, so a reader never sees a cut-off
// file and a failed write leaves whatever was there before.
#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

// Writes the bytes as the file at path. A path that names something other than a regular file
// or a symbolic link (a folder, a FIFO, a device) is refused without opening it, so nothing
// blocks; a symbolic link is replaced by the file, what it pointed to is left alone. The file is
// created with mode 0644 less the umask and is not synced (nothing here needs to survive a power
// loss). False with the reason in error ("is a FIFO", "cannot write ...: No space left on
// device") when it cannot; the temporary is removed then.
bool writeFileWhole(const std::string& path, const std::uint8_t* bytes, std::size_t size, std::string& error);

}  // namespace eng
