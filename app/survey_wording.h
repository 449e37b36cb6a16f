#pragma once
// How the data commands name the engine's formats and its misfit points to the user.
#include <span>
#include <string_view>

#include <QString>

#include "survey/format.h"

namespace tevra {

// The format's name in the save dialog and the upload list; the engine's own
// description for a format that has no Chinese name here.
QString FormatLabel(const survey::Format& format);

// The text of the box that lists the points a format cannot hold, one a line with its
// input line and the reason; a long list ends with how many more there are.
QString MisfitReport(const survey::Format& format, std::span<const survey::Misfit> misfits);

}  // namespace tevra
