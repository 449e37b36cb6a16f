#pragma once
// The formats a save of points offers, survey's writers and the GIS rows together, and
// which one a file name chooses: the name's extension where it tells one from the others,
// the dialog's filter where it does not (survey::ChooseKind's rule over both tables).
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "geo/gis_formats.h"
#include "survey/format.h"

namespace geo {

// One of survey's writers or one GIS row (exactly one of the two is set).
struct ExportRow {
  const survey::Format* plain = nullptr;
  const GisFormat* gis = nullptr;

  std::string_view Extensions() const { return plain ? plain->extensions : gis->extensions; }
  // The extension a file is given, without the dot.
  std::string_view Extension() const;
};

// Survey's writers, then the GIS rows. A GIS row that serves only with a CRS takes the place
// of survey's row of its name when the points have a CRS, and is left out when they have none.
std::vector<ExportRow> ExportRows(bool with_crs);

struct ExportChoice {
  int row = -1;              // into the rows; -1 when the name is refused
  std::vector<int> sharing;  // when refused: the rows that share the name's extension
};
ExportChoice ChooseExport(std::string_view fileName, std::span<const ExportRow> rows, int filter);

}  // namespace geo
