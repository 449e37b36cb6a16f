#pragma once
// The English words for what the survey engine reports as kinds and values.
#include <string>
#include <string_view>

#include "survey/format.h"
#include "survey/warning.h"

namespace survey_cli {

// One line of text, no line end: a name or code from the input is shown as its bytes,
// with control bytes written as \xNN so that a warning stays on its line.
std::string WarningText(const survey::Warning& warning);
std::string MisfitText(const survey::Misfit& misfit, std::string_view target);
std::string Printable(std::string_view bytes);

}  // namespace survey_cli
