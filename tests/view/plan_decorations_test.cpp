// The plan's scale bar, north arrow and edge coordinates, read from an SVG picture of the
// plan, where every text stays a text.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QStringList>
#include <QSvgGenerator>
#include <QXmlStreamReader>

#include "view/points/plan_widget.h"

namespace tevra::test {
namespace {

// Four unnamed coordinate points at the corners of a box.
std::shared_ptr<points::PointsReading> Box(double e0, double n0, double e1, double n1,
                                           survey::LinearUnit unit) {
  auto reading = std::make_shared<points::PointsReading>();
  reading->unit = unit;
  for (auto [e, n] : {std::pair{e0, n0}, {e1, n0}, {e0, n1}, {e1, n1}}) {
    survey::Point p;
    p.kind = survey::PointKind::Coordinate;
    p.e = e;
    p.n = n;
    reading->points.push_back(p);
    reading->stationOf.push_back(-1);
  }
  return reading;
}

// The texts of an SVG picture of the plan, in the order they were drawn.
QStringList TextsOfPicture(const points::PlanWidget& plan, QSize size) {
  QBuffer svg;
  svg.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&svg);
  generator.setSize(size);
  generator.setViewBox(QRect(QPoint(0, 0), size));
  {
    QPainter painter(&generator);
    plan.Render(painter, QRectF(QPointF(0, 0), size));
  }
  QStringList texts;
  QXmlStreamReader xml(svg.data());
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
      texts << xml.readElementText(QXmlStreamReader::IncludeChildElements);
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return texts;
}

// A 400 x 300 plan of a box 360 wide and 260 high, fitted with 24 pixels free at each
// side: 352 / 360 = 0.978 and 252 / 260 = 0.969 pixels per unit, the smaller one wins.
// - Grid: a step of at least 80 pixels is 82.6 units, so 100. The plan shows E 206.4 and
//   N 154.8 either side of the box's middle (200 and 150 pixels at 0.969). Of the
//   multiples of 100 in sight, the two at E middle -+200 fall 6 pixels from the side
//   edges, where their texts would leave the plan, and the two at N middle -+150 fall 5
//   pixels from the top and bottom edges, in the rows of the eastings and of the scale
//   bar: the rest are written, eastings in the top row, northings at the left.
// - Scale bar: a fifth of 400 pixels is 82.6 units; of 50 (ratio 0.61) and 100 (1.21)
//   100 is the nearer.
// The same for a box a thousandth the size: a step of 0.1, one decimal. For one three
// times the size, 0.323 pixels per unit (252 / 780): a step of 500 (at least 247.6), and
// a scale bar of 200 (247.6 is 1.24 times 200 and 0.50 times 500); in sight E 1560 +-
// 619, N 5410 +- 464, where E 1000 and N 5000 fall in the corners, 12 and 17 pixels
// from the edges.
TEST(PlanDecorations, ScaleBarAndEdgeCoordinatesAreRoundValuesForTheScale) {
  struct Case {
    double e0, n0, scale;
    survey::LinearUnit unit;
    QStringList texts;  // eastings, northings, the scale bar, the arrow's N
  };
  const Case cases[] = {
      {1020,
       5020,
       1,
       survey::LinearUnit::Metre,
       {"1100", "1200", "1300", "5100", "5200", "100 m", "N"}},
      {1020,
       5020,
       1,
       survey::LinearUnit::Unknown,
       {"1100", "1200", "1300", "5100", "5200", "100", "N"}},
      {1000.02,
       2000.02,
       0.001,
       survey::LinearUnit::UsFoot,
       {"1000.1", "1000.2", "1000.3", "2000.1", "2000.2", "0.1 US ft", "N"}},
      {1020, 5020, 3, survey::LinearUnit::Metre, {"1500", "2000", "5500", "200 m", "N"}},
      {-1380,
       -5280,
       1,
       survey::LinearUnit::Foot,
       {"-1300", "-1200", "-1100", "-5200", "-5100", "100 ft", "N"}},
  };
  for (const Case& c : cases) {
    points::PlanWidget plan;
    plan.resize(400, 300);
    plan.SetReading(Box(c.e0, c.n0, c.e0 + 360 * c.scale, c.n0 + 260 * c.scale, c.unit));
    // The picture saved at twice the plan's size draws the same, twice as large.
    for (QSize size : {QSize(400, 300), QSize(800, 600)})
      EXPECT_EQ(TextsOfPicture(plan, size).join(" | ").toStdString(),
                c.texts.join(" | ").toStdString())
          << "box from " << c.e0 << " at " << size.width() << " pixels";
  }
}

}  // namespace
}  // namespace tevra::test
