#include "geo/chinese_grid.h"

#include <gtest/gtest.h>

#include "geo/crs.h"

namespace {

using geo::ChineseDatum;

// The codes are those of PROJ 9.1's EPSG database, looked up once by hand by name:
//   sqlite3 /usr/share/proj/proj.db "select code,name,deprecated from projected_crs
//     where name like 'CGCS2000 / %117E' or name like '%Gauss-Kruger zone 39' ..."
// Beijing 1954's 6-degree CM 117E is EPSG:21460; EPSG:21480 (".../ Gauss-Kruger 20N") is
// the same grid, deprecated.
TEST(ChineseGrid, NamesTheEpsgCrs) {
  struct Case {
    geo::ChineseGrid grid;
    const char* code;
  };
  const Case cases[] = {
      {{ChineseDatum::Cgcs2000, 3, 0, 117, false}, "EPSG:4548"},
      {{ChineseDatum::Cgcs2000, 3, 39, 0, false}, "EPSG:4548"},
      {{ChineseDatum::Cgcs2000, 3, 39, 0, true}, "EPSG:4527"},
      {{ChineseDatum::Cgcs2000, 3, 0, 117, true}, "EPSG:4527"},
      {{ChineseDatum::Cgcs2000, 6, 0, 117, false}, "EPSG:4509"},
      {{ChineseDatum::Cgcs2000, 6, 20, 0, true}, "EPSG:4498"},
      {{ChineseDatum::Beijing1954, 3, 0, 117, false}, "EPSG:2436"},
      {{ChineseDatum::Beijing1954, 3, 39, 0, true}, "EPSG:2415"},
      {{ChineseDatum::Beijing1954, 6, 0, 117, false}, "EPSG:21460"},
      {{ChineseDatum::Beijing1954, 6, 20, 0, true}, "EPSG:21420"},
      {{ChineseDatum::Xian1980, 3, 0, 117, false}, "EPSG:2384"},
      {{ChineseDatum::Xian1980, 3, 39, 0, true}, "EPSG:2363"},
      {{ChineseDatum::Xian1980, 6, 0, 117, false}, "EPSG:2345"},
      {{ChineseDatum::Xian1980, 6, 20, 0, true}, "EPSG:2334"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto text = geo::ChineseGridCrs(c.grid, &error);
    ASSERT_TRUE(text) << c.code << ": " << error;
    EXPECT_EQ(*text, c.code);
  }
}

TEST(ChineseGrid, CityGridIsATransverseMercatorOnTheDatumsEllipsoid) {
  struct Case {
    geo::ChineseGrid grid;
    const char* text;
  };
  const Case cases[] = {
      {{ChineseDatum::Cgcs2000, 3, 0, 116.5, false},
       "+proj=tmerc +lat_0=0 +lon_0=116.5 +k=1 +x_0=500000 +y_0=0 +ellps=GRS80 +units=m "
       "+no_defs +type=crs"},
      {{ChineseDatum::Beijing1954, 3, 0, 116.25, false},
       "+proj=tmerc +lat_0=0 +lon_0=116.25 +k=1 +x_0=500000 +y_0=0 +ellps=krass +units=m "
       "+no_defs +type=crs"},
      {{ChineseDatum::Xian1980, 3, 0, 108.9, false},
       "+proj=tmerc +lat_0=0 +lon_0=108.9 +k=1 +x_0=500000 +y_0=0 +ellps=IAU76 +units=m "
       "+no_defs +type=crs"},
      // 120E is a 3-degree meridian, not a 6-degree one: no EPSG 6-degree CRS has it.
      {{ChineseDatum::Cgcs2000, 6, 0, 120, false},
       "+proj=tmerc +lat_0=0 +lon_0=120 +k=1 +x_0=500000 +y_0=0 +ellps=GRS80 +units=m "
       "+no_defs +type=crs"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto text = geo::ChineseGridCrs(c.grid, &error);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(*text, c.text);
    EXPECT_TRUE(geo::Crs::Create(*text, &error)) << error;
  }
}

TEST(ChineseGrid, RefusesAChoiceNoCrsFits) {
  const geo::ChineseGrid grids[] = {
      {ChineseDatum::Cgcs2000, 4, 0, 117, false},   // no such width
      {ChineseDatum::Cgcs2000, 3, 0, 116.5, true},  // a city grid has no zone number
      {ChineseDatum::Cgcs2000, 3, 50, 0, true},     // 150E: beyond EPSG's Chinese zones
      {ChineseDatum::Cgcs2000, 6, 61, 0, false},    // no 6-degree zone 61
      {ChineseDatum::Cgcs2000, 3, 0, 200, false},   // no such meridian
  };
  for (const auto& grid : grids) {
    std::string error;
    EXPECT_FALSE(geo::ChineseGridCrs(grid, &error)) << grid.zone << " " << grid.central_meridian;
    EXPECT_FALSE(error.empty());
  }
}

TEST(UtmCrs, NamesWgs84UtmByZoneAndHemisphere) {
  std::string error;
  EXPECT_EQ(geo::UtmCrs(50, true, &error).value_or(error), "EPSG:32650");
  EXPECT_EQ(geo::UtmCrs(50, false, &error).value_or(error), "EPSG:32750");
  EXPECT_EQ(geo::UtmCrs(1, true, &error).value_or(error), "EPSG:32601");
  EXPECT_FALSE(geo::UtmCrs(61, true, &error));
  EXPECT_FALSE(geo::UtmCrs(0, false, &error));
}

}  // namespace
