/*
 * Reads registry-export text back into a RegTree, the reverse of FormatRegText. ParseRegText takes
 * lines from LineReader: a section line picks, through ParseSectionLine and RegTree::Create, the
 * key that the following value lines fill, and ParseValueLine turns each value line into a
 * RegValue through ParseQuoted, ParseHexNumber and ParseHexBytes. A line that cannot be read is
 * skipped and sets damaged. Letters are matched without regard to case through SameName, so code
 * page 936 double-byte characters are never folded.
 */
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/key_name.h"
#include "platform/registry/reg_text.h"

namespace tevra::win::store {

namespace {

// The header must match byte for byte, with no blanks or other case.
constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRootName = "HKEY_CURRENT_USER";

// Reads the lines of the text one by one. A last line without its line feed is a line
// like any other (editors often leave one); whether it was cut short shows in what it
// holds (an unclosed quote, a hex run that goes on), not in the missing line end.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  std::optional<std::string_view> Next() {
    if (pos_ >= text_.size()) return std::nullopt;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(pos_, end - pos_);
    // With no line feed left, end is the text's size and pos_ passes it, so the next call ends;
    // "a\n" gives one line, "a\nb" two.
    pos_ = end + 1;
    // Only one CR is dropped, so CR LF files read like LF files.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses 1 to 8 hex digits.
std::optional<DWORD> ParseHexNumber(std::string_view s) {
  // At most 8 digits always fit in 32 bits: "ffffffff" gives 0xFFFFFFFF, and a ninth digit is
  // refused rather than shifted out.
  if (s.empty() || s.size() > 8) return std::nullopt;
  DWORD value = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    value = (value << 4) | static_cast<DWORD>(d);
  }
  return value;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameName(s.substr(0, prefix.size()), prefix);
}

bool ContainsNoCase(std::string_view s, std::string_view part) {
  for (std::size_t at = 0; at + part.size() <= s.size(); ++at) {
    if (StartsWithNoCase(s.substr(at), part)) return true;
  }
  return false;
}

// Reads a quoted text starting at s[0] == '"'; on success s is left after the closing
// quote.
std::optional<std::string> ParseQuoted(std::string_view& s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (c == '\\') {
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return std::nullopt;
      c = s[++i];
    }
    out += c;
  }
  return std::nullopt;
}

std::optional<std::string> ParseHexBytes(std::string_view s) {
  std::string out;
  s = TrimBlanks(s);
  // "hex:" with nothing after it gives zero bytes.
  if (s.empty()) return out;
  while (true) {
    std::size_t comma = s.find(',');
    std::string_view item = TrimBlanks(s.substr(0, comma));
    // Each item is 1 or 2 digits, so "0a, ff" gives 0x0A 0xFF, while a trailing comma leaves an
    // empty item and refuses the list.
    if (item.empty() || item.size() > 2) return std::nullopt;
    auto byte = ParseHexNumber(item);
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
    if (comma == std::string_view::npos) return out;
    s.remove_prefix(comma + 1);
  }
}

std::optional<RegValue> ParseValueLine(std::string_view line) {
  RegValue value;
  // The caller passes a trimmed, non-empty line, so front() is safe.
  if (line.front() == '@') {
    line.remove_prefix(1);
  } else {
    auto name = ParseQuoted(line);
    // An empty quoted name is refused: the nameless value is written only as '@'.
    if (!name || name->empty()) return std::nullopt;
    value.name = std::move(*name);
  }
  line = TrimBlanks(line);
  if (line.empty() || line.front() != '=') return std::nullopt;
  line = TrimBlanks(line.substr(1));

  if (!line.empty() && line.front() == '"') {
    auto text = ParseQuoted(line);
    if (!text || !TrimBlanks(line).empty()) return std::nullopt;
    value.type = 1;  // REG_SZ
    value.data = std::move(*text);
    // The one terminating zero that IsPlainText requires is restored here.
    value.data += '\0';
    return value;
  }
  if (StartsWithNoCase(line, "dword:")) {
    auto number = ParseHexNumber(line.substr(6));
    if (!number) return std::nullopt;
    value.type = 4;  // REG_DWORD
    // Little-endian bytes: "dword:00000102" gives 02 01 00 00.
    for (int i = 0; i < 4; ++i) value.data += static_cast<char>((*number >> (8 * i)) & 0xFF);
    return value;
  }
  std::string_view bytes;
  if (StartsWithNoCase(line, "hex:")) {
    value.type = 3;  // REG_BINARY
    bytes = line.substr(4);
  } else if (StartsWithNoCase(line, "hex(")) {
    std::size_t close = line.find("):");
    if (close == std::string_view::npos) return std::nullopt;
    // The type is hex: "hex(7):41,00" gives type 7 with bytes 41 00.
    auto type = ParseHexNumber(line.substr(4, close - 4));
    if (!type) return std::nullopt;
    value.type = *type;
    bytes = line.substr(close + 2);
  } else {
    return std::nullopt;
  }
  auto data = ParseHexBytes(bytes);
  if (!data) return std::nullopt;
  value.data = std::move(*data);
  return value;
}

// "[HKEY_CURRENT_USER\a\b]" -> {a, b}
std::optional<std::vector<std::string>> ParseSectionLine(std::string_view line) {
  if (line.size() < 2 || line.back() != ']') return std::nullopt;
  std::vector<std::string> parts;
  if (!SplitKeyPath(line.substr(1, line.size() - 2), parts)) return std::nullopt;
  // The first part must be the root name in any case; it is dropped, so "[HKEY_CURRENT_USER]"
  // gives an empty path, the root itself.
  if (parts.empty() || !SameName(parts.front(), kRootName)) return std::nullopt;
  parts.erase(parts.begin());
  return parts;
}

}  // namespace

ParsedStore ParseRegText(std::string_view text) {
  ParsedStore result;
  // Empty text gives an empty tree that is not marked damaged.
  if (text.empty()) return result;
  LineReader lines(text);
  RegNode* section = nullptr;  // values outside a readable section are skipped
  bool first = true;

  while (auto next = lines.Next()) {
    std::string_view line = *next;
    if (first) {
      first = false;
      if (line == kHeader) continue;
      // No continue here: the line is still parsed as a section or a value.
      result.damaged = true;  // and the line may still be a readable one
    }
    if (line.find('\0') != std::string_view::npos) {
      result.damaged = true;
      continue;
    }
    std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';') continue;

    if (trimmed.front() == '[') {
      auto path = ParseSectionLine(line);
      if (path) {
        // Create returns an existing key, so a second section for the same key, in any case, adds
        // to it.
        section = &result.tree.Create(*path, nullptr);
      } else {
        // Clearing section keeps the values under an unreadable section from landing in the
        // previous key.
        section = nullptr;
        result.damaged = true;
      }
      continue;
    }

    // A hex list may go on over several lines, each but the last ending in "\".
    std::string joined(trimmed);
    bool cut = false;
    const bool hexList = ContainsNoCase(joined, "=hex");
    // Only a line holding "=hex" continues: "hex:01,\" followed by "  02" joins to "hex:01,02".
    while (hexList && !joined.empty() && joined.back() == '\\') {
      joined.pop_back();
      auto more = lines.Next();
      // Text that ends inside a list drops that value and marks the store damaged.
      if (!more) {
        cut = true;
        break;
      }
      if (more->find('\0') != std::string_view::npos) {
        cut = true;
        break;
      }
      joined += TrimBlanks(*more);
    }
    auto value = cut ? std::nullopt : ParseValueLine(joined);
    if (!value || !section) {
      result.damaged = true;
      continue;
    }
    section->SetValue(value->name, value->type, std::move(value->data));
  }
  return result;
}

}  // namespace tevra::win::store
