#pragma once
// The status bar's words for where the pointer is on the plan.
#include <optional>
#include <utility>

#include <QString>

namespace tevra {

// "E 500123.456  N 3001234.567": grid east and north to the millimetre of the data; with
// a WGS 84 longitude and latitude (degrees) also "纬度 27.1224653  经度 120.0010086", to
// seven decimals (about a centimetre, finer than a pixel of the plan ever is).
QString PointerPositionText(double e, double n,
                            std::optional<std::pair<double, double>> lonLat = std::nullopt);

}  // namespace tevra
