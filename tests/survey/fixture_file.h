#pragma once
// The bytes of a fixture under tests/survey/fixtures/, exactly as stored.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace survey {

inline std::string FixtureBytes(const std::string& relative) {
  std::ifstream in(std::string(SURVEY_FIXTURES) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in) << "missing fixture " << relative;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace survey
