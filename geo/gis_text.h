#pragma once
// Names and codes for GIS files, which are UTF-8 throughout: the input's bytes as they are
// when they are valid UTF-8, else read as GBK (the code page of the instruments this program
// serves).
#include <string>
#include <string_view>

namespace geo {

struct GisText {
  std::string utf8;
  bool replaced = false;  // some bytes were neither UTF-8 nor GBK: each became U+FFFD
};

GisText ToGisText(std::string_view bytes);

}  // namespace geo
