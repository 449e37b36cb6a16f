#pragma once
// One writer per output format, each in a file of its own; format_table.cpp lists them.
#include <ctime>
#include <span>
#include <string>

#include "survey/format.h"

namespace survey {

WriteResult WriteCsv(std::span<const Point> points, const WriteContext& context);
WriteResult WriteGsi8(std::span<const Point> points, const WriteContext& context);
WriteResult WriteGsi16(std::span<const Point> points, const WriteContext& context);
WriteResult WriteSdr33(std::span<const Point> points, const WriteContext& context);
WriteResult WriteGts7(std::span<const Point> points, const WriteContext& context);
WriteResult WriteAre(std::span<const Point> points, const WriteContext& context);
WriteResult WriteDat(std::span<const Point> points, const WriteContext& context);
WriteResult WriteDxf(std::span<const Point> points, const WriteContext& context);
WriteResult WriteGeoJson(std::span<const Point> points, const WriteContext& context);

// The SDR33 header's time, "17-Dec-26 09:05", in English whatever the locale.
std::string Sdr33Timestamp(const std::tm& when);

}  // namespace survey
