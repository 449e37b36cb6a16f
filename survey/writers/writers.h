#pragma once
// One writer per output format, each in a file of its own; format_table.cpp lists them.
#include <span>

#include "survey/format.h"

namespace survey {

WriteResult WriteCsv(std::span<const Point> points, const WriteContext& context);
WriteResult WriteGsi8(std::span<const Point> points, const WriteContext& context);
WriteResult WriteGsi16(std::span<const Point> points, const WriteContext& context);
WriteResult WriteSdr33(std::span<const Point> points, const WriteContext& context);
WriteResult WriteGts7(std::span<const Point> points, const WriteContext& context);
WriteResult WriteAre(std::span<const Point> points, const WriteContext& context);
WriteResult WriteDat(std::span<const Point> points, const WriteContext& context);

}  // namespace survey
