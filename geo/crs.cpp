/*
 * Wraps PROJ for the rest of the program: each thread gets its own PROJ context, whose logger
 * keeps the latest error message in a thread-local string that TakeProjError hands out and clears.
 * Crs::Create parses the text once, reduces it to its horizontal part and records name, unit and
 * area, so later copies need no PROJ object; MakePj parses the same text again in whichever thread
 * asks. ProjectionParameter reads one parameter of a conversion by EPSG code. AllEpsgCrs reads the
 * EPSG list from the database once per process, and ListCrs filters it by words.
 */
#include "geo/crs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace geo {
namespace {

// PROJ writes its errors to standard error unless told otherwise; the program says them in
// its own words, so they are kept here for the caller instead.
thread_local std::string t_last_error;

// Only error-level messages with text are kept, and each replaces the one before, so only the most
// recent error survives.
void KeepError(void*, int level, const char* message) {
  if (level == PJ_LOG_ERROR && message != nullptr) t_last_error = message;
}

// Owns the thread's context so that it is destroyed when the thread ends; the member initializer
// runs MakeContext when the holder is first built.
struct ContextHolder {
  ContextPtr context = MakeContext();
};

std::string Lower(std::string_view text) {
  std::string out(text);
  // Each char goes through unsigned char, because std::tolower of a negative char (a byte of a
  // UTF-8 name) is undefined.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The unit of a coordinate system's first axis, by its factor to metres or radians.
void ReadUnit(const PJ* horizontal, CrsUnit* unit, std::string* unit_name) {
  PJ_CONTEXT* ctx = ThreadContext();
  PjPtr cs(proj_crs_get_coordinate_system(ctx, horizontal));
  if (!cs) return;
  double factor = 0;
  const char* name = nullptr;
  // Reads axis 0 only. When PROJ cannot give the axis, unit and name stay as they were, so Create
  // keeps Other and an empty name.
  if (!proj_cs_get_axis_info(ctx, cs.get(), 0, nullptr, nullptr, nullptr, &factor, &name, nullptr,
                             nullptr)) {
    return;
  }
  *unit_name = name ? name : "";
  const PJ_COORDINATE_SYSTEM_TYPE type = proj_cs_get_type(ctx, cs.get());
  // An ellipsoidal system is Degree whatever its factor (about 0.01745 to radians). A linear
  // factor matching none of the three, such as 1000 for a kilometre, leaves the unit at Other.
  if (type == PJ_CS_TYPE_ELLIPSOIDAL) {
    *unit = CrsUnit::Degree;
  } else if (std::abs(factor - 1.0) < 1e-12) {
    *unit = CrsUnit::Metre;
  } else if (std::abs(factor - 0.3048) < 1e-12) {
    *unit = CrsUnit::Foot;
  } else if (std::abs(factor - 1200.0 / 3937.0) < 1e-12) {
    *unit = CrsUnit::UsFoot;
  }
}

std::optional<AreaOfUse> ReadArea(const PJ* crs) {
  AreaOfUse area;
  const char* name = nullptr;
  // PROJ returns false when the CRS records no area; that gives nothing.
  if (!proj_get_area_of_use(ThreadContext(), crs, &area.west, &area.south, &area.east,
                            &area.north, &name)) {
    return std::nullopt;
  }
  // PROJ answers -1000 for each bound of an area it does not know.
  if (area.west < -900) return std::nullopt;
  area.name = name ? name : "";
  return area;
}

}  // namespace

ContextPtr MakeContext() {
  ContextPtr context(proj_context_create());
  // The logger is installed right after creation, so every later error in this context reaches
  // t_last_error.
  proj_log_func(context.get(), nullptr, KeepError);
  proj_log_level(context.get(), PJ_LOG_ERROR);
  return context;
}

PJ_CONTEXT* ThreadContext() {
  // Built on the first call in each thread and destroyed with that thread.
  thread_local ContextHolder holder;
  return holder.context.get();
}

std::string TakeProjError() {
  // Makes sure this thread's context exists first. The exchange returns the message and leaves an
  // empty string, so a second call gives "".
  ThreadContext();
  return std::exchange(t_last_error, std::string());
}

PjPtr HorizontalPart(const PJ* crs) {
  PJ_CONTEXT* ctx = ThreadContext();
  // Each branch returns a new reference owned by the PjPtr. It is null when PROJ cannot extract
  // the part, and Create falls back to the whole CRS in that case.
  switch (proj_get_type(crs)) {
    case PJ_TYPE_BOUND_CRS:
      return PjPtr(proj_get_source_crs(ctx, crs));
    case PJ_TYPE_COMPOUND_CRS:
      return PjPtr(proj_crs_get_sub_crs(ctx, crs, 0));
    default:
      return PjPtr(proj_clone(ctx, crs));
  }
}

std::optional<Crs> Crs::Create(std::string_view text, std::string* error) {
  PJ_CONTEXT* ctx = ThreadContext();
  // Clears any earlier message, so the reason reported below belongs to this parse.
  TakeProjError();
  Crs crs;
  crs.text_ = std::string(text);
  PjPtr pj(proj_create(ctx, crs.text_.c_str()));
  if (!pj) {
    std::string why = TakeProjError();
    // When nothing was logged, the context's errno text is used instead.
    if (why.empty()) why = proj_context_errno_string(ctx, proj_context_errno(ctx));
    *error = "not a coordinate system PROJ knows: " + why;
    return std::nullopt;
  }
  // A PROJ string without +type=crs parses as a coordinate operation, not a CRS.
  if (!proj_is_crs(pj.get())) {
    *error = "not a coordinate reference system (a PROJ string needs +type=crs)";
    return std::nullopt;
  }
  PjPtr horizontal = HorizontalPart(pj.get());
  if (!horizontal) horizontal.reset(proj_clone(ctx, pj.get()));
  const PJ_TYPE type = proj_get_type(horizontal.get());
  crs.geographic_ = type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS;
  // Geographic 2D and 3D both count as geographic. Any other horizontal type, such as geocentric
  // or vertical, is refused.
  if (!crs.geographic_ && type != PJ_TYPE_PROJECTED_CRS) {
    *error = "not a horizontal coordinate system (geographic or projected)";
    return std::nullopt;
  }
  // The name and area come from the whole CRS (a compound's full name), while the unit comes from
  // the horizontal part.
  const char* name = proj_get_name(pj.get());
  crs.name_ = name ? name : "";
  ReadUnit(horizontal.get(), &crs.unit_, &crs.unit_name_);
  crs.area_ = ReadArea(pj.get());
  return crs;
}

std::optional<double> ProjectionParameter(const PJ* conversion, const char* epsg_code) {
  PJ_CONTEXT* ctx = ThreadContext();
  // The first parameter whose code matches wins, and parameters PROJ cannot read are skipped. The
  // factor converts to metres or radians, and angles are then turned into degrees. For example, a
  // central meridian stored as 117 with a factor of 0.0174533 gives 2.042 rad, which becomes 117
  // again.
  const int count = proj_coordoperation_get_param_count(ctx, conversion);
  for (int i = 0; i < count; ++i) {
    const char* code = nullptr;
    double value = 0;
    double factor = 1;
    const char* category = nullptr;
    if (!proj_coordoperation_get_param(ctx, conversion, i, nullptr, nullptr, &code, &value,
                                       nullptr, &factor, nullptr, nullptr, nullptr, &category)) {
      continue;
    }
    if (code == nullptr || std::string(code) != epsg_code) continue;
    if (category != nullptr && std::string(category) == "angular") {
      return value * factor * 180.0 / M_PI;
    }
    return value * factor;
  }
  return std::nullopt;
}

// A new parse is needed in each thread, because PJ objects belong to the context that made them.
PjPtr Crs::MakePj() const { return PjPtr(proj_create(ThreadContext(), text_.c_str())); }

// Every EPSG CRS of PROJ's database, deprecated ones left out, in the order of their codes:
// read once, as a search-as-you-type list asks many times and the database does not change.
const std::vector<CrsEntry>& AllEpsgCrs() {
  // A function-local static is built once, and C++ makes its first initialization thread-safe.
  static const std::vector<CrsEntry> all = [] {
    PROJ_CRS_LIST_PARAMETERS* params = proj_get_crs_list_parameters_create();
    params->allow_deprecated = 0;
    int count = 0;
    PROJ_CRS_INFO** list =
        proj_get_crs_info_list_from_database(ThreadContext(), "EPSG", params, &count);
    proj_get_crs_list_parameters_destroy(params);
    std::vector<CrsEntry> entries;
    for (int i = 0; i < count; ++i) {
      if (list[i]->deprecated) continue;
      entries.push_back({std::string(list[i]->auth_name) + ":" + list[i]->code, list[i]->name});
    }
    proj_crs_info_list_destroy(list);
    // Sorts by the number after the five characters of "EPSG:", so EPSG:4548 comes before
    // EPSG:32650, which string order would reverse. The sort is stable, so entries with equal
    // numbers keep the database's order.
    std::stable_sort(entries.begin(), entries.end(), [](const CrsEntry& a, const CrsEntry& b) {
      return std::atol(a.code.c_str() + 5) < std::atol(b.code.c_str() + 5);
    });
    return entries;
  }();
  return all;
}

std::vector<CrsEntry> ListCrs(const std::vector<std::string>& words) {
  std::vector<std::string> lowered;
  for (const std::string& word : words) lowered.push_back(Lower(word));
  std::vector<CrsEntry> found;
  for (const CrsEntry& entry : AllEpsgCrs()) {
    const std::string code = Lower(entry.code);
    const std::string name = Lower(entry.name);
    // Each word must be a substring of the code or of the name, and different words may match
    // different fields; for example, {"cgcs2000","117e"} finds "CGCS2000 / 3-degree Gauss-Kruger
    // CM 117E". With no words, all_of is true, so every entry is returned.
    const bool all = std::all_of(lowered.begin(), lowered.end(), [&](const std::string& w) {
      return code.find(w) != std::string::npos || name.find(w) != std::string::npos;
    });
    if (all) found.push_back(entry);
  }
  return found;
}

}  // namespace geo
