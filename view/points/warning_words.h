#pragma once
// The Chinese words for what the survey engine reports as kinds and values; the
// command line words the same kinds in English.
#include <QString>

#include "survey/point.h"
#include "survey/warning.h"

namespace tevra::points {

// One line: names and codes from the input shown from code page 936, control bytes as
// their stand-ins, so that a warning stays on its row.
QString WarningWords(const survey::Warning& warning);
// "米", "英尺", "美国测量英尺"; empty for a unit the data do not declare.
QString UnitWords(survey::LinearUnit unit);
// What the panel says of UTF-16 text, which no reader takes.
QString Utf16Words();

}  // namespace tevra::points
