#pragma once
// What the reader tests share: a fixture's bytes exactly as stored, and a reader's points
// and warnings compared row by row with a table worked out by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "survey/format.h"

namespace survey {

// The bytes of tests/survey/fixtures/<relative>.
inline std::string ReadFixture(const std::string& relative) {
  std::ifstream in(std::string(SURVEY_FIXTURES) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing fixture " << relative;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Expected {
  std::string name;
  std::string code;
  PointKind kind;
  double e;
  double n;
  std::optional<double> h;
  long line;
};

// Coordinates to 0.05 mm, the worked examples' resolution.
inline void ExpectPoints(const std::vector<Point>& got, std::span<const Expected> want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("point " + std::to_string(i) + " (" + want[i].name + ")");
    EXPECT_EQ(got[i].name, want[i].name);
    EXPECT_EQ(got[i].code, want[i].code);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_NEAR(got[i].e, want[i].e, 5e-5);
    EXPECT_NEAR(got[i].n, want[i].n, 5e-5);
    ASSERT_EQ(got[i].h.has_value(), want[i].h.has_value());
    if (want[i].h) {
      EXPECT_NEAR(*got[i].h, *want[i].h, 5e-5);
    }
    EXPECT_EQ(got[i].line, want[i].line);
  }
}

inline void ExpectPoints(const std::vector<Point>& got, std::initializer_list<Expected> want) {
  ExpectPoints(got, std::span<const Expected>(want.begin(), want.size()));
}

// The warnings as (kind, line) pairs, in order.
using Said = std::vector<std::pair<WarningKind, long>>;

inline Said KindsAndLines(const Warnings& warnings) {
  Said said;
  for (const Warning& w : warnings) said.emplace_back(w.kind, w.line);
  return said;
}

}  // namespace survey
