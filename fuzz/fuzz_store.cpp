// The store loader on arbitrary bytes: as the store file, then as its backup with the main
// file missing. Every key it loads is read back. Then the writer's text, without the file (a
// flush's fsyncs would slow the fuzzing a hundredfold): what the bytes parse to, rendered in
// either layout and parsed again, gives the same entries and foreign values, and a second render
// is byte for byte the first; the text a flush would write, with the read limit set to the
// input's own size, stays within it and keeps every value.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/store.hpp"
#include "engine/services/store_format.hpp"
#include "fuzz/quiet_log.hpp"
#include "tests/helpers/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

// One folder per fuzzing process, emptied before every input and removed at exit.
const test::ScratchFolder& Folder() {
  static const test::ScratchFolder folder("fuzz_store");
  if (!folder.ok()) abort();
  return folder;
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

// Whether a digit is followed by an exponent somewhere (1e9): an int written so is written back
// in full and may grow. A conservative test; letters of strings and keys count too.
bool MayHoldShortInts(const std::string& text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if ((text[i] == 'e' || text[i] == 'E') && text[i - 1] >= '0' && text[i - 1] <= '9') return true;
  }
  return false;
}

void RoundTrip(const std::string& text) {
  eng::ParsedStore first;
  if (!eng::parseStore(text, first)) return;
  for (const eng::StoreLayout layout : {eng::StoreLayout::OneKeyALine, eng::StoreLayout::Compact}) {
    const eng::RenderedStore rendered = eng::renderStore(first.entries, &first.foreign, layout);
    if (!rendered.badKeys.empty()) abort();  // keys read from JSON text are valid UTF-8
    eng::ParsedStore second;
    if (!eng::parseStore(rendered.text, second)) abort();
    if (second.entries != first.entries || second.foreign != first.foreign) abort();
    if (eng::renderStore(second.entries, &second.foreign, layout).text != rendered.text) abort();
  }
  const std::size_t limit = text.size();
  const eng::StoreFileText out = eng::storeFileText(first.entries, first.foreign, limit);
  if (out.fits && out.rendered.text.size() > limit) abort();
  if (!MayHoldShortInts(text) && (!out.fits || out.foreignLeftOut)) abort();
  if (out.fits) {
    eng::ParsedStore written;
    if (!eng::parseStore(out.rendered.text, written)) abort();
    if (written.entries != first.entries) abort();
    if (!out.foreignLeftOut && written.foreign != first.foreign) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::silenceLog();
  const test::ScratchFolder& folder = Folder();
  const fs::path file = folder / "store.json";
  for (const char* name : {"store.json", "store.json.bak"}) {
    folder.clear();
    Write(folder / name, data, size);
    const eng::Store store(file);
    ReadEveryKey(store);
  }
  RoundTrip(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
