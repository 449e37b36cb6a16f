#pragma once
// tevra-survey fit: the points both files name, the site fit, its parameters and
// residuals printed, the parameters written with -o.
#include "survey/format.h"
#include "tools/survey_options.h"

namespace survey_cli {

int RunFit(const Options& options, const survey::ReadResult& local, const survey::ReadResult& grid);

}  // namespace survey_cli
