#pragma once
// The store file's format: one JSON object with a trailing newline, the game's bools and ints one
// key a line, and values of other kinds kept as the compact text they were read as.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

// What a key holds: a bool or an int.
using StoreValue = std::variant<bool, int>;
// Every key and its value, ordered by key; looked up by string_view without a temporary string.
using StoreEntries = std::map<std::string, StoreValue, std::less<>>;
// Values of kinds the game does not read, by key, as compact JSON text.
using StoreForeign = std::map<std::string, std::string, std::less<>>;

// The loader takes a file of at most this size (far above any store the game writes, a few
// hundred bytes); a flush writes none larger.
constexpr std::size_t kMaxStoreFileBytes = std::size_t{16} << 20;
// Levels of arrays and objects a value may hold below its key; a deeper value is dropped.
constexpr int kMaxStoreNesting = 256;

// A key as log lines show it: in double quotes, bytes outside printable ASCII as \xNN.
std::string printableKey(std::string_view key);

// What a store file holds.
struct ParsedStore {
  StoreEntries entries;
  StoreForeign foreign;
  std::vector<std::string> notes;  // one per key skipped or dropped, and why
  std::string error;               // why the text is not a store ("is damaged (...)")
};

// Reads the text of a store file; false (with out.error) when it is not one JSON object. One
// key's value the game cannot read costs that key only (a note says why): a number that is not
// an int, or a value of another kind, is kept in out.foreign; a value nested deeper than
// kMaxStoreNesting, or holding a number beyond a double's range (1e400, up to 16 of them), is
// dropped. Reads without recursion, whatever the nesting.
bool parseStore(const std::string& text, ParsedStore& out);

// A store file's text, and the keys left out of it.
struct RenderedStore {
  std::string text;
  std::vector<std::string> badKeys;  // not valid UTF-8, which JSON cannot hold
};

// How the entries are laid out: one key a line (as nlohmann's dump(2) lays out an object), or
// compact, all on one line without spaces (as dump() does).
enum class StoreLayout { OneKeyALine, Compact };

// The text of a store of these entries and, unless null, these foreign values (each written as
// it was read, so that no flush makes it larger); an entry wins over a foreign value of its key.
RenderedStore renderStore(const StoreEntries& entries, const StoreForeign* foreign,
                          StoreLayout layout = StoreLayout::OneKeyALine);

// The text a flush writes, of at most maxBytes where that can be had: one key a line; when that
// would pass maxBytes, compact, which is never longer than the file it was read from (whatever
// its spacing; the trailing newline is left off when it alone would pass maxBytes); when that
// too would pass it (the game added keys, or ints written short, as 1e9, grew), without the
// foreign values, one key a line if that fits, else compact. Only an int written with an
// exponent grows when written back, so a file of at most maxBytes that holds none gives a text
// of at most maxBytes with every value it held.
struct StoreFileText {
  RenderedStore rendered;
  bool compact = false;         // not one key a line
  bool foreignLeftOut = false;  // the foreign values are not in the text
  bool fits = true;             // false: the entries alone, compact, pass maxBytes
};
StoreFileText storeFileText(const StoreEntries& entries, const StoreForeign& foreign, std::size_t maxBytes);

}  // namespace eng
