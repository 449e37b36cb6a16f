#pragma once
// Names and codes for files that are Unicode throughout (GeoJSON, GeoPackage, KML,
// shapefiles with a .cpg): the input's bytes as they are when they are valid UTF-8, else
// read as GBK, the code page of the instruments this program serves.
#include <string_view>

#include <QString>

namespace survey {

// A byte that is neither UTF-8 nor part of a GBK character becomes U+FFFD, and *replaced
// (when given) says that one did.
QString UnicodeText(std::string_view bytes, bool* replaced = nullptr);

}  // namespace survey
