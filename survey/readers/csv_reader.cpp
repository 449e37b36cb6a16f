// TEVRA's own points CSV: the header `name,code,kind,E,N,H,line`, then one point a row,
// fields quoted as RFC 4180 says. A quoted field may hold line ends, so the rows are cut
// here rather than by LineCursor; the record's line is where its row starts.
#include <cstring>

#include "survey/number.h"
#include "survey/readers/readers.h"

namespace survey {
namespace {

constexpr std::string_view kHeader = "name,code,kind,E,N,H,line";
constexpr std::size_t kColumns = 7;

// One row's fields; those that were quoted are unquoted into `scratch` storage.
struct Row {
  std::string_view fields[kColumns];
  std::string unquoted[kColumns];
  std::size_t count = 0;
  bool damaged = false;
  long line = 0;
};

class RowCursor {
 public:
  explicit RowCursor(std::string_view input) : rest_(input) {
    if (const void* eof = std::memchr(rest_.data(), 0x1A, rest_.size())) {
      rest_ = rest_.substr(0, static_cast<const char*>(eof) - rest_.data());
    }
  }

  // The next row; false at the end. Blank rows come back with one empty field.
  bool Next(Row& row) {
    if (rest_.empty()) return false;
    row.count = 0;
    row.damaged = false;
    row.line = line_;
    while (true) {
      std::string_view field;
      const bool quoted = !rest_.empty() && rest_.front() == '"';
      if (quoted) {
        if (!TakeQuoted(row)) {
          row.damaged = true;
          rest_ = {};
          return true;
        }
      } else {
        std::size_t end = 0;
        while (end < rest_.size() && rest_[end] != ',' && rest_[end] != '\r' && rest_[end] != '\n')
          ++end;
        field = rest_.substr(0, end);
        rest_.remove_prefix(end);
        if (row.count < kColumns) row.fields[row.count] = field;
        ++row.count;
      }
      if (rest_.empty()) return true;
      if (rest_.front() == ',') {
        rest_.remove_prefix(1);
        continue;
      }
      if (rest_.front() == '\r' || rest_.front() == '\n') {
        TakeLineEnd();
        return true;
      }
      // Text after a closing quote: damaged; drop the rest of the line.
      row.damaged = true;
      while (!rest_.empty() && rest_.front() != '\r' && rest_.front() != '\n')
        rest_.remove_prefix(1);
      if (!rest_.empty()) TakeLineEnd();
      return true;
    }
  }

 private:
  bool TakeQuoted(Row& row) {
    std::string scratch;
    std::size_t i = 1;
    while (true) {
      if (i >= rest_.size()) return false;  // no closing quote
      const char c = rest_[i];
      if (c == '"') {
        if (i + 1 < rest_.size() && rest_[i + 1] == '"') {
          scratch += '"';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      if (c == '\n' || (c == '\r' && (i + 1 >= rest_.size() || rest_[i + 1] != '\n'))) ++line_;
      scratch += c;
      ++i;
    }
    rest_.remove_prefix(i);
    if (row.count < kColumns) {
      row.unquoted[row.count] = std::move(scratch);
      row.fields[row.count] = row.unquoted[row.count];
    }
    ++row.count;
    return true;
  }

  void TakeLineEnd() {
    if (rest_.front() == '\r' && rest_.size() > 1 && rest_[1] == '\n') rest_.remove_prefix(1);
    rest_.remove_prefix(1);
    ++line_;
  }

  std::string_view rest_;
  long line_ = 1;
};

bool IsHeader(const Row& row) {
  static constexpr std::string_view kNames[kColumns] = {"name", "code", "kind", "E",
                                                        "N",    "H",    "line"};
  if (row.damaged || row.count != kColumns) return false;
  for (std::size_t i = 0; i < kColumns; ++i) {
    if (row.fields[i] != kNames[i]) return false;
  }
  return true;
}

}  // namespace

ReadResult ReadCsv(std::string_view input, const ReadOptions&) {
  ReadResult result;
  RowCursor rows(input);
  Row row;
  bool first = true;
  while (rows.Next(row)) {
    const bool header = first && IsHeader(row);
    first = false;
    if (header) continue;
    if (!row.damaged && row.count == 1 && Trim(row.fields[0]).empty()) continue;  // blank
    auto damaged = [&](std::string_view what) {
      result.warnings.push_back({WarningKind::DamagedRecord, row.line, std::string(what)});
    };
    if (row.damaged || row.count != kColumns) {
      damaged("row");
      continue;
    }
    const auto kind = KindFromCode(Trim(row.fields[2]));
    const auto e = ParseDecimal(row.fields[3]);
    const auto n = ParseDecimal(row.fields[4]);
    const std::string_view hText = Trim(row.fields[5]);
    const auto h = hText.empty() ? std::nullopt : ParseDecimal(hText);
    if (!kind) {
      damaged("kind");
    } else if (!e) {
      damaged("E");
    } else if (!n) {
      damaged("N");
    } else if (!hText.empty() && !h) {
      damaged("H");
    } else {
      result.points.push_back(
          {std::string(row.fields[0]), std::string(row.fields[1]), *e, *n, h, row.line, *kind});
    }
  }
  return result;
}

int DetectCsv(std::string_view input) {
  const std::size_t end = input.find_first_of("\r\n");
  return input.substr(0, end) == kHeader ? 100 : 0;
}

}  // namespace survey
