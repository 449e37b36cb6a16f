#pragma once
// What the reader tests share: a fixture's bytes, and the points and warnings a reader
// gave compared row by row with what was worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "survey/format.h"

namespace survey_test {

inline std::string Fixture(const std::string& relative) {
  std::ifstream file(std::string(SURVEY_FIXTURES) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(file.good()) << relative;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct Row {
  survey::PointKind kind;
  std::string name, code;
  double e, n;
  std::optional<double> h;
  long line;
};

// Coordinates to 0.1 mm, as the worked examples give them.
inline void ExpectRows(const std::vector<survey::Point>& points, const std::vector<Row>& rows) {
  ASSERT_EQ(points.size(), rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const survey::Point& p = points[k];
    const Row& r = rows[k];
    SCOPED_TRACE("row " + std::to_string(k) + " '" + r.name + "'");
    EXPECT_EQ(p.kind, r.kind);
    EXPECT_EQ(p.name, r.name);
    EXPECT_EQ(p.code, r.code);
    EXPECT_NEAR(p.e, r.e, 0.00006);
    EXPECT_NEAR(p.n, r.n, 0.00006);
    ASSERT_EQ(p.h.has_value(), r.h.has_value());
    if (r.h) {
      EXPECT_NEAR(*p.h, *r.h, 0.00006);
    }
    EXPECT_EQ(p.line, r.line);
  }
}

using Said = std::vector<std::pair<survey::WarningKind, long>>;

inline Said KindsAndLines(const survey::Warnings& warnings) {
  Said said;
  for (const survey::Warning& w : warnings) said.emplace_back(w.kind, w.line);
  return said;
}

}  // namespace survey_test
