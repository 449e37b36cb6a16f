#pragma once
// Splitting a record into its fields without copying: the views point into the input.
// Three ways, one each for the three kinds of record: fields between separators, tokens
// between blanks, and fixed columns. Records with more fields than a reader knows keep
// the rest in the last field, so a free text at the end (a note, a code holding the
// separator) stays whole.
#include <array>
#include <cstddef>
#include <string_view>

namespace survey {

template <std::size_t N>
struct Fields {
  std::array<std::string_view, N> at{};
  std::size_t count = 0;

  // The i-th field, or an empty view past the end.
  std::string_view operator[](std::size_t i) const {
    return i < count ? at[i] : std::string_view{};
  }
};

// Up to N fields separated by `separator`; the N-th holds the remainder of the line.
template <std::size_t N>
Fields<N> SplitFields(std::string_view line, char separator) {
  Fields<N> fields;
  while (fields.count + 1 < N) {
    const std::size_t cut = line.find(separator);
    if (cut == std::string_view::npos) break;
    fields.at[fields.count++] = line.substr(0, cut);
    line.remove_prefix(cut + 1);
  }
  fields.at[fields.count++] = line;
  return fields;
}

// The next blank-separated token of `rest` (blanks and tabs), and `rest` moved past
// it; empty when only blanks are left.
inline std::string_view NextToken(std::string_view& rest) {
  std::size_t from = 0;
  while (from < rest.size() && (rest[from] == ' ' || rest[from] == '\t')) ++from;
  std::size_t to = from;
  while (to < rest.size() && rest[to] != ' ' && rest[to] != '\t') ++to;
  const std::string_view token = rest.substr(from, to - from);
  rest.remove_prefix(to);
  return token;
}

// Columns `first` to `last` of a fixed-column record, counted from 1 as the formats'
// layouts count them, untrimmed; what the line holds of them where it is shorter.
inline std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
  if (first == 0 || first > line.size() || last < first) return {};
  return line.substr(first - 1, last - first + 1);
}

// ASCII-only, so a GBK or Latin-1 byte never matches by accident.
inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(text[i])) != lower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

}  // namespace survey
