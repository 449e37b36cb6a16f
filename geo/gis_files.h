#pragma once
// A GIS file is complete or absent: it is written under a temporary name beside its target
// and renamed into place. A shapefile is several files (.shp .shx .dbf .prj .cpg): all are
// written first, then moved, and the files of an old shapefile of that name that the new
// one lacks are removed, so an old .prj never describes new data.
#include <string>

namespace geo {

// A name in the target's folder that no file has, with the target's extension (drivers
// and readers go by it): "dir/.name.tevra-1a2b3c.gpkg" for "dir/name.gpkg".
std::string TemporaryBeside(const std::string& target);

// Renames what was written at temp (with its shapefile companions) onto target; false with
// the reason when a rename fails.
bool MoveIntoPlace(const std::string& temp, const std::string& target, bool shapefile,
                   std::string* error);

// Removes what was written at temp (and its companions), after a failure.
void RemoveTemporary(const std::string& temp, bool shapefile);

}  // namespace geo
