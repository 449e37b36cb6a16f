/*
 * Checks geo::Crs::Create, which turns an EPSG code, a compound code or a PROJ string into a
 * horizontal CRS. That CRS reports its name, unit, geographic flag and, for database codes only,
 * an area of use; anything else is refused with a non-empty error. MakePj yields a PJ handle on
 * each call, and it also works on another thread. geo::ListCrs is checked as a word search over
 * codes and names, in code order.
 */
#include "geo/crs.h"

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Names and units as PROJ 9's EPSG database gives them (projinfo EPSG:<code>).
TEST(Crs, NamesItsUnitAndWhetherItIsGeographic) {
  struct Case {
    const char* text;
    const char* name;
    geo::CrsUnit unit;
    bool geographic;
  };
  const Case cases[] = {
      {"EPSG:4548", "CGCS2000 / 3-degree Gauss-Kruger CM 117E", geo::CrsUnit::Metre, false},
      {"EPSG:4326", "WGS 84", geo::CrsUnit::Degree, true},
      {"EPSG:2223", "NAD83 / Arizona Central (ft)", geo::CrsUnit::Foot, false},
      {"EPSG:2229", "NAD83 / California zone 5 (ftUS)", geo::CrsUnit::UsFoot, false},
      {"+proj=tmerc +lat_0=0 +lon_0=116.5 +k=1 +x_0=500000 +y_0=0 +ellps=GRS80 +units=m "
       "+no_defs +type=crs",
       "unknown", geo::CrsUnit::Metre, false},
      // A compound CRS: its horizontal part decides.
      {"EPSG:4548+5773", "CGCS2000 / 3-degree Gauss-Kruger CM 117E + EGM96 height",
       geo::CrsUnit::Metre, false},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto crs = geo::Crs::Create(c.text, &error);
    ASSERT_TRUE(crs) << c.text << ": " << error;
    EXPECT_EQ(crs->Name(), c.name) << c.text;
    EXPECT_EQ(crs->Unit(), c.unit) << c.text;
    EXPECT_EQ(crs->IsGeographic(), c.geographic) << c.text;
    // Every accepted text must also yield a PJ handle, even the PROJ string whose name is only
    // "unknown".
    EXPECT_TRUE(crs->MakePj()) << c.text;
  }
}

TEST(Crs, AreaOfUseFromTheDatabaseOnly) {
  std::string error;
  const auto epsg = geo::Crs::Create("EPSG:4548", &error);
  ASSERT_TRUE(epsg) << error;
  ASSERT_TRUE(epsg->Area());
  // EPSG's area for CM 117E: 115°30'E to 118°30'E.
  EXPECT_DOUBLE_EQ(epsg->Area()->west, 115.5);
  EXPECT_DOUBLE_EQ(epsg->Area()->east, 118.5);
  const auto string = geo::Crs::Create("+proj=utm +zone=50 +ellps=WGS84 +type=crs", &error);
  ASSERT_TRUE(string) << error;
  // A PROJ string carries no area of use, so Area() is empty for it even though it names a UTM
  // zone.
  EXPECT_FALSE(string->Area());
}

TEST(Crs, RefusesWhatIsNotAHorizontalCrsWithAReason) {
  // The PROJ string here lacks the +type=crs that the accepted one above carries; the last two
  // codes exist but name no horizontal CRS.
  const char* texts[] = {
      "EPSG:99999", "no such thing", "", "+proj=tmerc +lon_0=117", "EPSG:5773" /* a vertical CRS */,
      "EPSG:1043" /* a datum */};
  for (const char* text : texts) {
    std::string error;
    EXPECT_FALSE(geo::Crs::Create(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(Crs, UsableFromAnotherThread) {
  std::string error;
  const auto crs = geo::Crs::Create("EPSG:4549", &error);
  ASSERT_TRUE(crs) << error;
  std::string name;
  // The PJ handle is made and queried on the worker; the name is copied into a std::string before
  // the temporary handle is destroyed at the end of that statement.
  std::thread worker([&] { name = proj_get_name(crs->MakePj().get()); });
  worker.join();
  EXPECT_EQ(name, "CGCS2000 / 3-degree Gauss-Kruger CM 120E");
}

bool Has(const std::vector<geo::CrsEntry>& list, const std::string& code) {
  return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.code == code; });
}

TEST(ListCrs, EveryWordInCodeOrNameCaseIgnored) {
  const auto list = geo::ListCrs({"cgcs2000", "117e"});
  // 3-degree and 6-degree CM 117E (EPSG:4548, EPSG:4509), nothing else without both words.
  EXPECT_TRUE(Has(list, "EPSG:4548"));
  EXPECT_TRUE(Has(list, "EPSG:4509"));
  for (const auto& entry : list) {
    EXPECT_NE(entry.name.find("CGCS2000"), std::string::npos) << entry.name;
    EXPECT_NE(entry.name.find("117E"), std::string::npos) << entry.name;
  }
  const auto by_code = geo::ListCrs({"EPSG:4548"});
  ASSERT_FALSE(by_code.empty());
  EXPECT_EQ(by_code.front().code, "EPSG:4548");
  EXPECT_EQ(by_code.front().name, "CGCS2000 / 3-degree Gauss-Kruger CM 117E");
  // Words combine as an AND: one word that no entry has empties the whole list.
  EXPECT_TRUE(geo::ListCrs({"cgcs2000", "no-such-word"}).empty());
}

TEST(ListCrs, LeavesOutDeprecatedCodesAndKeepsCodeOrder) {
  // EPSG:21480 "Beijing 1954 / Gauss-Kruger 20N" is deprecated (for EPSG:21460).
  const auto list = geo::ListCrs({"Beijing 1954", "Gauss-Kruger"});
  EXPECT_TRUE(Has(list, "EPSG:21460"));
  EXPECT_FALSE(Has(list, "EPSG:21480"));
  const auto all = geo::ListCrs({});
  EXPECT_GT(all.size(), 5000u);
  // Numeric order within one authority: EPSG:4548 comes before EPSG:21460 because stol gives 4548
  // < 21460, where plain string order would put "21460" first.
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const auto& a, const auto& b) {
    return a.code.substr(0, 5) == b.code.substr(0, 5) &&
           std::stol(a.code.substr(5)) < std::stol(b.code.substr(5));
  }));
}

}  // namespace
