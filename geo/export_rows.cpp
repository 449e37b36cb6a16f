/*
 * Builds the save dialog's rows from survey's writable formats, followed by the GIS table. It then
 * picks the row a file name chooses by handing each row's extension list to survey::ChooseKind.
 */
#include "geo/export_rows.h"

#include "survey/output_choice.h"

namespace geo {

std::string_view ExportRow::Extension() const {
  const std::string_view all = Extensions();
  // Takes the first word of the list, so "geojson json" gives "geojson". With no blank, find gives
  // npos and the whole list is taken.
  return all.substr(0, all.find(' '));
}

std::vector<ExportRow> ExportRows(bool with_crs) {
  std::vector<ExportRow> rows;
  for (const survey::Format& format : survey::Formats()) {
    if (!format.write) continue;
    const GisFormat* replacing = FindGisFormat(format.name);
    // When a CRS is given, a survey row is dropped if a GIS row of the same name serves only with
    // a CRS.
    if (with_crs && replacing && replacing->Has(kOnlyWithCrs)) continue;
    rows.push_back({&format, nullptr});
  }
  for (const GisFormat& format : GisFormats()) {
    if (!with_crs && format.Has(kOnlyWithCrs)) continue;
    rows.push_back({nullptr, &format});
  }
  return rows;
}

ExportChoice ChooseExport(std::string_view fileName, std::span<const ExportRow> rows, int filter) {
  std::vector<std::string_view> kinds;
  for (const ExportRow& row : rows) kinds.push_back(row.Extensions());
  // kinds mirrors rows one to one, so the returned index points into rows.
  const survey::KindChoice kind = survey::ChooseKind(fileName, kinds, filter);
  return {kind.kind, kind.sharing};
}

}  // namespace geo
