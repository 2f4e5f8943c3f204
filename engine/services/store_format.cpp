#include "engine/services/store_format.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

namespace eng {
namespace {

using nlohmann::json;

// Characters of a skipped value that a log line shows.
constexpr std::size_t kMaxShownValue = 200;

std::string shortened(const std::string& text) {
  if (text.size() <= kMaxShownValue) return text;
  return text.substr(0, kMaxShownValue) + "... (" + std::to_string(text.size()) + " characters)";
}

// Reads the store's object as nlohmann's parser meets it, building no document: bools and ints
// go to the entries, every other value to the foreign values as compact JSON text (a number as
// its own text, a string as nlohmann prints it, never longer than it was read). A document
// would not serve: it keeps no number's text (1e5 would be written back as 100000.0), and
// printing one recurses per level. The parser keeps one bit per open level; past
// kMaxStoreNesting only a count is kept, so no depth reaches the call stack.
class StoreReader final : public nlohmann::json_sax<json> {
 public:
  // A number too large for a double, which stops the parser: where it ends, its text, and the
  // store key it lies under (empty when it lies under none).
  struct Overflow {
    std::size_t position = 0;
    std::string token, key;
  };
  using Overflowed = std::map<std::string, std::string, std::less<>>;  // key -> the number's text

  // `overflowed` names the keys whose values held such a number in an earlier pass: their
  // values are dropped.
  StoreReader(ParsedStore& out, const Overflowed& overflowed) : out_(out), overflowed_(overflowed) {}

  // The number that stopped the last parse, if one did.
  const std::optional<Overflow>& overflow() const { return overflow_; }

  bool null() override { return other("null", "null"); }
  bool boolean(bool value) override {
    if (!readable()) return other(value ? "true" : "false", "boolean");
    out_.entries.insert_or_assign(key_, value);
    return true;
  }
  bool number_integer(number_integer_t n) override {
    return integer(n >= INT_MIN && n <= INT_MAX, n, std::to_string(n));
  }
  bool number_unsigned(number_unsigned_t n) override {
    return integer(n <= static_cast<number_unsigned_t>(INT_MAX), static_cast<number_integer_t>(n), std::to_string(n));
  }
  bool number_float(number_float_t value, const string_t& text) override {
    if (!readable()) return other(text, "number");
    // A whole number written as a float ("40.0", "4e1") is that int.
    const bool whole = std::isfinite(value) && std::trunc(value) == value;
    if (whole && value >= INT_MIN && value <= INT_MAX) {
      out_.entries.insert_or_assign(key_, static_cast<int>(value));
    } else {
      skip(text, whole ? "out of the int range" : "not a whole number");
    }
    return true;
  }
  bool string(string_t& value) override { return other(json(value).dump(), "string"); }
  bool binary(binary_t&) override { return other("null", "binary"); }  // JSON text holds none
  bool start_object(std::size_t) override { return open('{'); }
  bool end_object() override { return close('}'); }
  bool start_array(std::size_t) override { return open('['); }
  bool end_array() override { return close(']'); }
  bool key(string_t& key) override {
    if (depth_ == 1) {
      startKey(key);
    } else if (drop_ == Drop::None) {
      append(json(key).dump() + ':');
    }
    return true;
  }
  bool parse_error(std::size_t position, const std::string& token, const json::exception& e) override {
    out_.error = std::string("is damaged (not valid JSON: ") + e.what() + ")";
    // out_of_range.406: a number too large for a double. The parser cannot go on past it, so
    // the caller blanks it out and reads the file again.
    constexpr int kNumberOverflow = 406;
    if (e.id == kNumberOverflow && depth_ >= 1) overflow_ = Overflow{position, token, key_};
    return false;
  }

 private:
  // What becomes of the value under key_.
  enum class Drop {
    None,        // read, or kept as text
    TooDeep,     // nested deeper than kMaxStoreNesting: only depth_ is kept
    Overflowed,  // holds a number beyond a double's range (found in an earlier pass)
  };

  // A value right under a key, which the game reads if it is a bool or an int.
  bool readable() const { return depth_ == 1 && drop_ == Drop::None; }
  bool integer(bool inRange, number_integer_t n, const std::string& text) {
    if (!readable()) return other(text, "number");
    if (inRange) {
      out_.entries.insert_or_assign(key_, static_cast<int>(n));
    } else {
      skip(text, "out of the int range");
    }
    return true;
  }
  // A value of another kind, or any value inside an array or object.
  bool other(const std::string& text, const char* kind) {
    if (depth_ == 0) return notAnObject(kind);
    if (drop_ != Drop::None) return true;
    if (depth_ == 1) {
      skip(text, "only bools and ints are read");
    } else {
      append(text);
    }
    return true;
  }
  void startKey(const std::string& key) {
    // A repeated key: the last value counts.
    out_.entries.erase(key);
    out_.foreign.erase(key);
    key_ = key;
    drop_ = Drop::None;
    if (const auto it = overflowed_.find(key); it != overflowed_.end()) {
      drop_ = Drop::Overflowed;
      out_.notes.push_back(
          "dropped key " + printableKey(key_) + ": it holds " + shortened(it->second) +
          ", a number beyond the range of a double (the game cannot read it; it is left out of the file)");
    }
  }
  bool open(char bracket) {
    if (depth_ == 0) {
      if (bracket != '{') return notAnObject("array");
      depth_ = 1;
      return true;
    }
    if (depth_ == 1) text_.clear();
    ++depth_;
    if (drop_ != Drop::None) return true;
    if (depth_ - 1 > kMaxStoreNesting) {
      drop_ = Drop::TooDeep;
      text_.clear();
      return true;
    }
    append(std::string(1, bracket));
    return true;
  }
  bool close(char bracket) {
    --depth_;
    if (depth_ == 0) return true;
    if (drop_ == Drop::None) {
      text_ += bracket;
      if (depth_ == 1) skip(text_, "only bools and ints are read");
    } else if (drop_ == Drop::TooDeep && depth_ == 1) {
      out_.notes.push_back("dropped key " + printableKey(key_) + ": its value is nested more than " +
                           std::to_string(kMaxStoreNesting) +
                           " levels deep (the game cannot read it; it is left out of the file)");
    }
    return true;
  }
  // Adds a key, a value or an opening bracket to the text of the value under key_, after the
  // comma JSON wants between two members (none after an opening bracket or a key's colon).
  void append(const std::string& part) {
    if (!text_.empty() && text_.back() != '[' && text_.back() != '{' && text_.back() != ':') text_ += ',';
    text_ += part;
  }
  // A value the game cannot read: skipped, and written back by a flush until the game sets the key.
  void skip(const std::string& text, const char* why) {
    out_.foreign.insert_or_assign(key_, text);
    out_.notes.push_back("skipped key " + printableKey(key_) + " holding " + shortened(text) + " (" + why +
                         "; the key reads as missing, and the value stays in the file until the game sets the key)");
  }
  bool notAnObject(const char* kind) {
    out_.error = std::string("is damaged (a JSON ") + kind + ", not an object)";
    return false;
  }

  ParsedStore& out_;
  const Overflowed& overflowed_;
  std::size_t depth_ = 0;  // arrays and objects open, the store's own object included
  std::string key_;        // the store key being read
  std::string text_;       // the value under key_ so far, as compact JSON text
  Drop drop_ = Drop::None;
  std::optional<Overflow> overflow_;
};

// Numbers beyond a double's range a file may hold before it counts as damaged.
constexpr int kMaxOverflows = 16;

}  // namespace

std::string printableKey(std::string_view key) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : key) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out + "\"";
}

// A number too large for a double (1e400) stops nlohmann's parser, though it is valid JSON: it
// is blanked out in a copy of the text and the text read again, and the key it lies under is
// dropped, so that it costs that key only.
bool parseStore(const std::string& text, ParsedStore& out) {
  StoreReader::Overflowed overflowed;
  std::string blanked;
  const std::string* read = &text;
  for (int pass = 0; pass <= kMaxOverflows; ++pass) {
    out = ParsedStore{};
    StoreReader reader(out, overflowed);
    try {
      if (json::sax_parse(*read, &reader)) return true;
    } catch (const json::exception& e) {
      out.error = std::string("is damaged (not valid JSON: ") + e.what() + ")";
      return false;
    }
    const auto& overflow = reader.overflow();
    // The number ends where the parser stopped; "null" and spaces take its place (a number
    // beyond a double has at least five characters).
    if (!overflow || overflow->key.empty() || overflow->token.size() < 4) return false;
    const std::size_t at = read->rfind(overflow->token, std::min(overflow->position, read->size()));
    if (at == std::string::npos) return false;
    if (read == &text) {
      blanked = text;
      read = &blanked;
    }
    blanked.replace(at, overflow->token.size(), "null" + std::string(overflow->token.size() - 4, ' '));
    overflowed.emplace(overflow->key, overflow->token);
  }
  out.error = "is damaged (more than " + std::to_string(kMaxOverflows) + " numbers beyond the range of a double)";
  return false;
}

// In key order; one key a line as nlohmann's dump(2) lays out an object of bools and ints, or
// compact as dump() does.
RenderedStore renderStore(const StoreEntries& entries, const StoreForeign* foreign, StoreLayout layout) {
  const bool lines = layout == StoreLayout::OneKeyALine;
  RenderedStore out;
  out.text = "{";
  const auto add = [&out, lines](const std::string& key, std::string_view value) {
    std::string keyText;
    try {
      keyText = json(key).dump();
    } catch (const json::exception&) {
      out.badKeys.push_back(key);
      return;
    }
    if (lines) {
      out.text += out.text.size() == 1 ? "\n  " : ",\n  ";
    } else if (out.text.size() > 1) {
      out.text += ',';
    }
    out.text += keyText;
    out.text += lines ? ": " : ":";
    out.text += value;
  };
  auto other = foreign ? foreign->begin() : StoreForeign::const_iterator{};
  const auto otherEnd = foreign ? foreign->end() : StoreForeign::const_iterator{};
  for (const auto& [key, value] : entries) {
    for (; other != otherEnd && other->first <= key; ++other) {
      if (other->first != key) add(other->first, other->second);
    }
    if (const bool* b = std::get_if<bool>(&value)) {
      add(key, *b ? "true" : "false");
    } else if (const int* n = std::get_if<int>(&value)) {
      add(key, std::to_string(*n));
    }
  }
  for (; other != otherEnd; ++other) add(other->first, other->second);
  out.text += lines && out.text.size() > 1 ? "\n}\n" : "}\n";
  return out;
}

StoreFileText storeFileText(const StoreEntries& entries, const StoreForeign& foreign, std::size_t maxBytes) {
  StoreFileText out;
  // The trailing newline goes when it alone is too much: a compact file read at the limit
  // without one is written back as it was.
  const auto fitted = [maxBytes](RenderedStore& r) {
    if (r.text.size() == maxBytes + 1) r.text.pop_back();
    return r.text.size() <= maxBytes;
  };
  out.rendered = renderStore(entries, &foreign, StoreLayout::OneKeyALine);
  if (out.rendered.text.size() <= maxBytes) return out;
  out.compact = true;
  out.rendered = renderStore(entries, &foreign, StoreLayout::Compact);
  if (fitted(out.rendered) || foreign.empty()) {
    out.fits = out.rendered.text.size() <= maxBytes;
    return out;
  }
  out.foreignLeftOut = true;
  out.compact = false;
  out.rendered = renderStore(entries, nullptr, StoreLayout::OneKeyALine);
  if (out.rendered.text.size() <= maxBytes) return out;
  out.compact = true;
  out.rendered = renderStore(entries, nullptr, StoreLayout::Compact);
  out.fits = fitted(out.rendered);
  return out;
}

}  // namespace eng
