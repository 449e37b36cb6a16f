/*
 * Declares a pair of free functions for each input format. The Read function parses the whole
 * input text into a ReadResult under the given ReadOptions. The Detect function looks at the same
 * text and returns an integer score for how well it matches that format.
 */
#pragma once
// One reader per input format, each in a file of its own; format_table.cpp lists them.
#include <string_view>

#include "survey/format.h"

namespace survey {

ReadResult ReadCsv(std::string_view input, const ReadOptions& options);
int DetectCsv(std::string_view input);
ReadResult ReadGsi(std::string_view input, const ReadOptions& options);
int DetectGsi(std::string_view input);
ReadResult ReadSdr(std::string_view input, const ReadOptions& options);
int DetectSdr(std::string_view input);
ReadResult ReadGts7(std::string_view input, const ReadOptions& options);
int DetectGts7(std::string_view input);
ReadResult ReadGtsStream(std::string_view input, const ReadOptions& options);
int DetectGtsStream(std::string_view input);
ReadResult ReadAre(std::string_view input, const ReadOptions& options);
int DetectAre(std::string_view input);

ReadResult ReadDat(std::string_view input, const ReadOptions& options);
int DetectDat(std::string_view input);

}  // namespace survey
