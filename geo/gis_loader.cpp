// WriteGis loads the GDAL module on first use (see gis_module.h). It is looked for where
// the package installs it, relative to the running program, and, in a build that is not
// packaged, where the build put it.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <system_error>

#include "geo/gis_module.h"
#include "geo/gis_writer.h"
#include "platform/files/whole_file.h"

namespace geo {
namespace {

struct Module {
  GisEntry entry = nullptr;
  std::string error;  // why there is none
};

std::string RunningProgramDir() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

std::string ModulePath() {
  const std::string dir = RunningProgramDir();
  if (!dir.empty()) {
    const std::string installed = dir + "/" TEVRA_GIS_MODULE_FROM_BIN;
    if (::access(installed.c_str(), R_OK) == 0) return installed;
  }
#ifdef TEVRA_GIS_MODULE_BUILT
  return TEVRA_GIS_MODULE_BUILT;
#else
  return dir + "/" TEVRA_GIS_MODULE_FROM_BIN;
#endif
}

Module Load() {
  Module module;
  const std::string path = ModulePath();
  // Never closed: GDAL's drivers stay registered for the rest of the process.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    module.error = "the GIS writer " + path + " cannot be loaded: " + (why ? why : "unknown");
    return module;
  }
  module.entry = reinterpret_cast<GisEntry>(::dlsym(handle, kGisEntryName));
  if (!module.entry) module.error = "the GIS writer " + path + " lacks its entry point";
  return module;
}

}  // namespace

GisResult WriteGis(const std::string& path, std::span<const survey::Point> points,
                   std::span<const double> x, std::span<const double> y, const GisOutput& output) {
  GisResult result;
  // The rule of every save: a file the user made read-only stays as it is, root or not.
  if (tevra::files::IsReadOnlyFile(path)) {
    result.error = "the file is read-only";
    return result;
  }
  static const Module module = Load();
  if (!module.entry) {
    result.error = module.error;
    return result;
  }
  const GisRequest request{&path, points, x, y, &output};
  if (!module.entry(kGisInterface, request, result))
    result.error = "the GIS writer installed belongs to another version of TEVRA";
  return result;
}

}  // namespace geo
