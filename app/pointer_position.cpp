/*
 * Builds the status bar's pointer text: grid east and north to three decimals, then, only when a
 * longitude and latitude pair is given, latitude and longitude to seven decimals.
 */
#include "app/pointer_position.h"

#include "survey/number.h"

namespace tevra {

namespace {
constexpr int kDecimals = 3;  // the data's own decimals: millimetres, or thousandths of a foot
constexpr int kDegreeDecimals = 7;
}  // namespace

QString PointerPositionText(double e, double n, std::optional<std::pair<double, double>> lonLat) {
  QString text = QStringLiteral("E %1  N %2")
                     .arg(QString::fromStdString(survey::FormatFixed(e, kDecimals)),
                          QString::fromStdString(survey::FormatFixed(n, kDecimals)));
  // The pair holds longitude first and latitude second, so second fills the 纬度 slot and first the
  // 经度 slot; without a pair only the grid part is returned.
  if (lonLat)
    text += QStringLiteral("  纬度 %1  经度 %2")
                .arg(QString::fromStdString(survey::FormatFixed(lonLat->second, kDegreeDecimals)),
                     QString::fromStdString(survey::FormatFixed(lonLat->first, kDegreeDecimals)));
  return text;
}

}  // namespace tevra
