#include "survey/input.h"

#include <QString>
#include <QStringEncoder>

#include <algorithm>
#include <string>

#include "survey/lines.h"

namespace survey {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The readers' text, converted where the input declared UTF-8, else the bytes
// themselves; `notGbkLine` is the first line with a character GBK cannot hold (0: none).
struct Prepared {
  std::string converted;
  bool isConverted = false;
  long notGbkLine = 0;
};

bool IsMarkup(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '<';
}

// UTF-8 to GBK line by line, so that the first line holding a character without a GBK
// form can be named; line ends and whatever follows a Ctrl-Z are kept as they are, so
// the lines keep their numbers.
Prepared Utf8ToGbk(std::string_view text) {
  Prepared out;
  out.isConverted = true;
  out.converted.reserve(text.size());
  QStringEncoder gbk("GBK");
  LineCursor cursor(text);
  std::string_view line;
  long number = 0;
  const char* copied = text.data();  // where the bytes not yet in `converted` begin
  while (cursor.Next(line, number)) {
    out.converted.append(copied, static_cast<std::size_t>(line.data() - copied));
    const QByteArray bytes = gbk.encode(
        QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    if (gbk.hasError() && out.notGbkLine == 0) out.notGbkLine = number;
    out.converted.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    copied = line.data() + line.size();
  }
  out.converted.append(copied, static_cast<std::size_t>(text.data() + text.size() - copied));
  return out;
}

}  // namespace

bool IsUtf16(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
  // Without a mark: survey data are ASCII, which UTF-16 writes with a NUL beside every
  // character, on the same side of each pair.
  const std::size_t pairs = std::min<std::size_t>(bytes.size(), 1024) / 2;
  if (pairs < 2) return false;
  std::size_t low = 0, high = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    const bool first = bytes[2 * i] != '\0', second = bytes[2 * i + 1] != '\0';
    if (first && !second) ++low;
    if (!first && second) ++high;
  }
  return std::max(low, high) * 10 >= pairs * 9;
}

InputReading ReadInput(std::string_view bytes, const Format* format, const ReadOptions& options,
                       unsigned traits) {
  InputReading reading;
  if (IsUtf16(bytes)) {
    reading.problem = InputProblem::Utf16;
    return reading;
  }
  Prepared prepared;
  if (bytes.starts_with(kUtf8Mark) && !IsMarkup(bytes.substr(kUtf8Mark.size())))
    prepared = Utf8ToGbk(bytes.substr(kUtf8Mark.size()));
  const std::string_view text = prepared.isConverted ? std::string_view(prepared.converted) : bytes;

  if (!format) format = DetectFormat(text, traits);
  if (!format || !format->read) {
    reading.problem = InputProblem::UnknownFormat;
    return reading;
  }
  reading.format = format;
  reading.result = format->read(text, options);
  if (prepared.notGbkLine > 0) {
    Warnings& warnings = reading.result.warnings;
    warnings.insert(warnings.begin(), Warning{WarningKind::NotGbk, prepared.notGbkLine, {}});
  }
  return reading;
}

}  // namespace survey
