#pragma once
// The status bar's words for where the pointer is on the plan.
#include <QString>

namespace tevra {

// "E 500123.456  N 3001234.567": grid east and north to the millimetre of the data.
QString PointerPositionText(double e, double n);

}  // namespace tevra
