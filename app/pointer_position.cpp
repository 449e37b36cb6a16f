#include "app/pointer_position.h"

#include "survey/number.h"

namespace tevra {

namespace {
constexpr int kDecimals = 3;  // the data's own decimals: millimetres, or thousandths of a foot
}

QString PointerPositionText(double e, double n) {
  return QStringLiteral("E %1  N %2")
      .arg(QString::fromStdString(survey::FormatFixed(e, kDecimals)),
           QString::fromStdString(survey::FormatFixed(n, kDecimals)));
}

}  // namespace tevra
