// The store loader on arbitrary bytes: as the store file, then as its backup with the main
// file missing. Every key it loads is read back. (No flush: its fsyncs would slow the
// fuzzing a hundredfold, and the writer is not what reads damaged input.)
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/store.hpp"
#include "fuzz/quiet_log.hpp"

namespace {

namespace fs = std::filesystem;

// One folder per fuzzing process, emptied before every input.
const fs::path& Folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "corvalen_fuzz_store_XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    return fs::path(pattern);
  }();
  return folder;
}

void Empty(const fs::path& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) fs::remove_all(e.path(), ec);
}

void Write(const fs::path& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void ReadEveryKey(const eng::Store& store) {
  for (const auto& [key, value] : store.entries()) {
    (void)store.getInt(key);
    (void)store.getBool(key);
    if (!store.has(key)) abort();  // a key listed is a key the game can read
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::silenceLog();
  const fs::path& folder = Folder();
  const fs::path file = folder / "store.json";
  for (const char* name : {"store.json", "store.json.bak"}) {
    Empty(folder);
    Write(folder / name, data, size);
    const eng::Store store(file);
    ReadEveryKey(store);
  }
  return 0;
}
