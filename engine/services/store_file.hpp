#pragma once
// The store's files on disk: reading one, keeping a damaged one aside, and writing the store so
// that a crash at any moment leaves a good copy under the main name or the backup.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

// A path as log lines show it, in single quotes.
std::string quotedPath(const std::filesystem::path& path);
// The path with text added to its file name: "store.json" and ".bak" give "store.json.bak".
std::filesystem::path pathWithSuffix(const std::filesystem::path& file, std::string_view suffix);

enum class StoreFileRead { Ok, Missing, Failed };
// Reads a regular file of at most maxBytes into bytes. Anything else (a folder, a FIFO, a
// device: never read from or waited on; a larger file) fails, with the reason in words that
// follow the quoted path: "is damaged (larger than 16 MiB)", "cannot be read (a FIFO, ...)".
StoreFileRead readStoreFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes,
                            std::string& error);

enum class KeptAside { Kept, Gone, Failed };
// Moves a file that could not be loaded to "<name>.damaged-<UTC time>[-n]" (keptAs), never
// replacing an earlier one; a symbolic link is moved itself. A device node stays where it is
// (Failed, with the reason), as does anything that cannot be moved.
KeptAside keepStoreFileAside(const std::filesystem::path& file, std::filesystem::path& keptAs, std::string& error);

// The main file and its backup "<name>.bak", the file as of the previous write. Each write goes
// to a fresh temporary name, is synced, and renamed over the main file once the old one is the
// backup (the order is laid out in store_file.cpp). Not thread-safe; one per file.
class DurableStoreFile {
 public:
  // What this knows of a file on disk.
  enum class State {
    Absent,   // none there, or moved aside
    Good,     // loaded from it or written here
    Blocked,  // could be neither loaded nor moved aside: never replace it
  };

  explicit DurableStoreFile(std::filesystem::path main = {});
  const std::filesystem::path& main() const { return main_; }
  std::filesystem::path backup() const;
  // What loading found of the two files.
  void setStates(State main, State backup);
  // Keeps aside anything but a regular file under the backup's name (a folder there would stop
  // every backup), with a log line; called when the main file loaded and the backup was not read.
  void clearBackupName();
  // Writes text as the main file, the old one becoming the backup; false and a log line ending
  // in "store not saved" (or "may not survive a power loss", when only the folder sync failed).
  bool write(std::string_view text);

 private:
  void refreshBackup();

  std::filesystem::path main_;
  State mainState_ = State::Absent;
  State backupState_ = State::Absent;
  bool tempsCleared_ = false;  // what earlier runs left under the temporary names is gone
};

}  // namespace eng
