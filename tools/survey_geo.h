#pragma once
// tevra-survey's steps that know where points are on the Earth: the CRS list, the site
// parameters applied, the points checked against --crs and carried to WGS 84, and the GIS
// writers. Each prints its own warnings and errors and returns the exit status.
#include <string>
#include <vector>

#include "survey/format.h"
#include "tools/survey_options.h"

namespace survey_cli {

int ListCrs(const std::vector<std::string>& words);

// Where the points are for the writer: WGS 84 longitude and latitude where --crs was given.
struct Placed {
  std::vector<double> lon, lat;
};

// Points under --crs: the unit checked (refused: status 1), each point checked and
// carried to WGS 84; a point that does not fit is a warning, or an error (status 1) for a
// writer of longitude and latitude.
int Place(const Options& options, const survey::ReadResult& read, Placed& placed);

// The points written by a GIS format (options.gis_target).
int WriteGisTarget(const Options& options, const survey::ReadResult& read, const Placed& placed);

// Why SaveFile failed, in English ("the file is read-only", "No space left on device").
std::string SaveError(int failed);

// A message line: "FILE:LINE: LEVEL: TEXT" (no LINE where it is 0).
void Say(const std::string& file, long line, const char* level, const std::string& text);

}  // namespace survey_cli
