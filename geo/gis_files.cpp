/*
 * Writes GIS files by write-then-rename. TemporaryBeside picks an unused hidden name in the
 * target's folder, and the writer fills it. MoveIntoPlace then renames it onto the target (for a
 * shapefile, each companion found) and removes stale companions. RemoveTemporary clears up after a
 * failure. Temporary and target share a folder, so each rename stays on one file system.
 */
#include "geo/gis_files.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <system_error>

namespace geo {
namespace {

namespace fs = std::filesystem;

// What GDAL writes for a shapefile, and what other programs leave beside one (spatial
// indexes) that would describe the old data.
constexpr std::array<const char*, 5> kWritten = {".shp", ".shx", ".dbf", ".prj", ".cpg"};
// .prj and .cpg are in both lists, so they are removed only when the new shapefile did not write
// them. The index files are never written, so they are always removed.
constexpr std::array<const char*, 5> kStale = {".prj", ".cpg", ".qix", ".sbn", ".sbx"};

// The path without its extension (a shapefile's base), for "x.shp" and "x.SHP" alike.
fs::path Base(const std::string& path) { return fs::path(path).replace_extension(); }

// Appends rather than replacing, so "dir/x" and ".shp" give "dir/x.shp".
fs::path With(const fs::path& base, const char* extension) {
  fs::path path = base;
  path += extension;
  return path;
}

}  // namespace

std::string TemporaryBeside(const std::string& target) {
  const fs::path path(target);
  std::random_device random;
  // Retries until a name is free. The tag is six hex digits from 24 random bits. The name itself
  // and every shapefile companion of its base must be absent, so no companion lands on an existing
  // file.
  for (;;) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%06x", random() & 0xFFFFFFu);
    std::string name = ".";
    // The leading dot hides the file in listings. The stem and extension are kept, so
    // "dir/name.gpkg" gives "dir/.name.<tag>.gpkg".
    name.append(path.stem().string()).append(".tevra-").append(tag);
    name.append(path.extension().string());
    const fs::path temp = path.parent_path() / name;
    std::error_code ec;
    bool taken = fs::exists(temp, ec);
    for (const char* extension : kWritten) taken = taken || fs::exists(With(Base(temp), extension), ec);
    if (!taken) return temp.string();
  }
}

bool MoveIntoPlace(const std::string& temp, const std::string& target, bool shapefile,
                   std::string* error) {
  std::error_code ec;
  if (!shapefile) {
    // A single rename, which replaces any existing target.
    fs::rename(temp, target, ec);
    if (ec) *error = "cannot rename " + temp + " to " + target + ": " + ec.message();
    return !ec;
  }
  const fs::path from = Base(temp), to = Base(target);
  std::set<std::string> written;
  for (const char* extension : kWritten) {
    if (fs::exists(With(from, extension), ec)) written.insert(extension);
  }
  // Renames in the set's sorted order. The first failure stops the loop, and the files renamed
  // before it stay at the target.
  for (const std::string& extension : written) {
    fs::rename(With(from, extension.c_str()), With(to, extension.c_str()), ec);
    if (ec) {
      *error = "cannot rename " + With(from, extension.c_str()).string() + ": " + ec.message();
      return false;
    }
  }
  for (const char* extension : kStale) {
    // Removal errors are ignored, and a file that does not exist is simply skipped.
    if (!written.count(extension)) fs::remove(With(to, extension), ec);
  }
  return true;
}

void RemoveTemporary(const std::string& temp, bool shapefile) {
  std::error_code ec;
  fs::remove(temp, ec);
  if (!shapefile) return;
  // Errors are ignored, because a companion may never have been written.
  for (const char* extension : kWritten) fs::remove(With(Base(temp), extension), ec);
}

}  // namespace geo
