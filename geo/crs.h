#pragma once
// A coordinate reference system named the way PROJ takes one: an authority code
// ("EPSG:4549"), a PROJ string ("+proj=tmerc ... +type=crs") or WKT. A Crs is a plain value:
// it keeps the text and what it found out once (name, unit, area of use), and makes PROJ
// objects on demand in the calling thread's context, so it may be copied and shared across
// threads freely.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <proj.h>

namespace geo {

// The PROJ context of the calling thread, made on first use. PROJ objects are tied to the
// context they were made in and a context serves one thread at a time.
PJ_CONTEXT* ThreadContext();
// The last error PROJ logged in this thread's context ("" when none since the last call);
// reading it clears it.
std::string TakeProjError();

struct ContextDeleter {
  void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
using ContextPtr = std::unique_ptr<PJ_CONTEXT, ContextDeleter>;
// A context of its own, for an object that outlives threads or moves between them (its
// errors are kept like the thread's, see TakeProjError).
ContextPtr MakeContext();

struct PjDeleter {
  void operator()(PJ* pj) const { proj_destroy(pj); }
};
using PjPtr = std::unique_ptr<PJ, PjDeleter>;

enum class CrsUnit { Metre, Foot, UsFoot, Degree, Other };

struct AreaOfUse {
  double west = 0, south = 0, east = 0, north = 0;  // degrees; west > east across 180°
  std::string name;
};

class Crs {
 public:
  // The CRS the text names, or nothing with PROJ's reason in *error.
  static std::optional<Crs> Create(std::string_view text, std::string* error);

  const std::string& Text() const { return text_; }  // as given
  const std::string& Name() const { return name_; }
  CrsUnit Unit() const { return unit_; }  // of the horizontal axes
  const std::string& UnitName() const { return unit_name_; }  // as PROJ names it ("metre")
  bool IsGeographic() const { return geographic_; }
  const std::optional<AreaOfUse>& Area() const { return area_; }

  // A fresh PROJ object for this CRS in the calling thread's context (never null: the
  // text was taken once already).
  PjPtr MakePj() const;

 private:
  std::string text_;
  std::string name_;
  CrsUnit unit_ = CrsUnit::Other;
  std::string unit_name_;
  bool geographic_ = false;
  std::optional<AreaOfUse> area_;
};

// The horizontal part of a CRS: the source of a bound CRS, the first part of a compound one,
// else the CRS itself (a new reference each time).
PjPtr HorizontalPart(const PJ* crs);

// A parameter of a map projection (a projected CRS's conversion) by its EPSG code ("8806":
// false easting), in degrees or metres; nothing where it has none.
std::optional<double> ProjectionParameter(const PJ* conversion, const char* epsg_code);

struct CrsEntry {
  std::string code;  // "EPSG:4548"
  std::string name;  // "CGCS2000 / 3-degree Gauss-Kruger CM 117E"
};

// The EPSG CRSs of PROJ's database, deprecated ones left out, whose code ("EPSG:4548") or
// name holds every word, case ignored; in the order of their codes. No words: all of them.
std::vector<CrsEntry> ListCrs(const std::vector<std::string>& words);

}  // namespace geo
