// tevra-survey as a user runs it: a real process on real files, with no display. Exit
// statuses, the warning and error lines, and output that is either complete or absent.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <gdal.h>
#include <ogr_api.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

#if defined(__has_feature)
#define TEVRA_CLANG_ASAN __has_feature(address_sanitizer)
#else
#define TEVRA_CLANG_ASAN 0
#endif

namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class SurveyCommandTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

  // Runs the command in the scratch folder with `stdinBytes` on standard input and an
  // environment that offers no display.
  Outcome Run(std::vector<std::string> args, const std::string& stdinBytes = {}) {
    args.insert(args.begin(), TEVRA_SURVEY_PATH);
    return Spawn(std::move(args), stdinBytes);
  }

  // The same with the command's address space capped at `kib` KiB, as `ulimit -v` does.
  Outcome RunWithMemory(long kib, std::vector<std::string> args) {
    args.insert(args.begin(),
                {"/bin/sh", "-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" \"$@\"",
                 TEVRA_SURVEY_PATH});
    return Spawn(std::move(args), {});
  }

  Outcome Spawn(std::vector<std::string> args, const std::string& stdinBytes) {
    Spit(Path(".stdin"), stdinBytes);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
          entry.rfind("QT_QPA_PLATFORM=", 0) == 0)
        continue;
      env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string in = Path(".stdin"), err = Path(".stderr");
    const std::string out = stdoutPath_.empty() ? Path(".stdout") : stdoutPath_;
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.path().toLocal8Bit().constData());
    pid_t pid = -1;
    Outcome outcome;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = stdoutPath_.empty() ? Slurp(out) : std::string();
    outcome.err = Slurp(err);
    return outcome;
  }

  // The names in the scratch folder besides the command's own standard streams.
  QStringList Files() const {
    QStringList names = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(".stdin");
    names.removeAll(".stdout");
    names.removeAll(".stderr");
    return names;
  }

  QTemporaryDir dir_;
  std::string stdoutPath_;  // where standard output goes when not to a scratch file
};

const std::string kDat =
    "K12,,365760.368,2936912.007,1118.852\r\n"
    "K13,JD,365771.020,2936905.551\r\n"
    "K14,JD,3657x1.020,2936905.551,1.0\r\n"
    "\r\n"
    "K15,,1,2,3\r\n";

TEST_F(SurveyCommandTest, ReadPrintsThePointsCsvAndWarningLines) {
  Spit(Path("in.dat"), kDat);
  const Outcome got = Run({"read", "in.dat"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out,
            "name,code,kind,E,N,H,line\r\n"
            "K12,,PT,365760.3680,2936912.0070,1118.8520,1\r\n"
            "K13,JD,PT,365771.0200,2936905.5510,,2\r\n"
            "K15,,PT,1.0000,2.0000,3.0000,5\r\n");
  EXPECT_EQ(got.err, "in.dat: format: dat\nin.dat:3: warning: damaged record skipped\n");

  // Named on the command line: nothing to report about the choice. Standard input is "-".
  const Outcome named = Run({"read", "--format", "dat", "-"}, kDat);
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.out, got.out);
  EXPECT_EQ(named.err, "-:3: warning: damaged record skipped\n");
}

TEST_F(SurveyCommandTest, FormatsListsEveryRowWithWhatItCanDo) {
  const Outcome got = Run({"formats"});
  EXPECT_EQ(got.status, 0);
  EXPECT_NE(got.out.find("csv\trw\t"), std::string::npos);
  EXPECT_NE(got.out.find("\ndat\trw\t"), std::string::npos);
  EXPECT_EQ(Run({"--version"}).out.rfind("tevra-survey ", 0), 0u);
  EXPECT_EQ(Run({"--help"}).status, 0);
}

TEST_F(SurveyCommandTest, InputFailuresAreStatusOneWithOneLine) {
  Spit(Path("text.txt"), "nothing a surveyor wrote\n");
  Spit(Path("damaged.dat"), "A,,1,x,3\r\nB,,y,2,3\r\n");
  Spit(Path("empty.dat"), "");
  // "A,,1,2,3" as Windows Notepad saves "Unicode": UTF-16 little-endian after its mark.
  Spit(Path("notepad.dat"), std::string("\xFF\xFE"
                                        "A\0,\0,\0"
                                        "1\0,\0"
                                        "2\0,\0"
                                        "3\0",
                                        18));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"read", "missing.dat"}, "tevra-survey: missing.dat: cannot read: "},
      {{"read", "."}, "tevra-survey: .: cannot read: is a directory\n"},
      {{"read", "text.txt"}, "tevra-survey: text.txt: not in a known format (readers: csv, dat"},
      {{"read", "--format", "dat", "damaged.dat"},
       "damaged.dat:1: warning: damaged record skipped\n"
       "damaged.dat:2: warning: damaged record skipped\n"
       "tevra-survey: damaged.dat: no point in the input\n"},
      {{"read", "--format", "dat", "empty.dat"},
       "tevra-survey: empty.dat: no point in the input\n"},
      {{"read", "notepad.dat"},
       "tevra-survey: notepad.dat: UTF-16 text, which no reader takes; save it as UTF-8 or GBK\n"},
      {{"read", "--format", "dat", "notepad.dat"},
       "tevra-survey: notepad.dat: UTF-16 text, which no reader takes; save it as UTF-8 or GBK\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 1]);
    const Outcome got = Run(c.args);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'),
              std::count(c.err.begin(), c.err.end(), '\n') + (c.err.back() == '\n' ? 0 : 1));
  }
}

// Reading never ends, or the input is larger than memory: the one failure line, not an
// abort.
TEST_F(SurveyCommandTest, AnInputLargerThanMemoryIsStatusOne) {
#if defined(__SANITIZE_ADDRESS__) || TEVRA_CLANG_ASAN
  GTEST_SKIP() << "the address sanitizer needs more address space than the cap leaves";
#else
  const Outcome got = RunWithMemory(512 * 1024, {"read", "--format", "gsi", "/dev/zero"});
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "tevra-survey: /dev/zero: out of memory\n");
#endif
}

TEST_F(SurveyCommandTest, UsageErrorsAreStatusTwo) {
  Spit(Path("in.dat"), kDat);
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"list"},
      {"read", "--colour", "in.dat"},
      {"read", "--format", "nope", "in.dat"},
      {"read", "--format", "gsi8", "in.dat"},
      {"read", "--format"},
      {"read", "--format=", "in.dat"},
      {"read", "in.dat", "out.dat"},
      {"read"},
      {"read", "--to", "dat", "in.dat"},
      {"convert", "in.dat", "out.csv"},
      {"convert", "--to", "nope", "in.dat", "out.csv"},
      {"convert", "--to", "gsi", "in.dat", "out.csv"},
      {"convert", "--to", "dat", "in.dat"},
      {"formats", "extra"},
      {"read", "--origin", "1", "in.dat"},
      {"read", "--origin", "1,2,3,4", "in.dat"},
      {"read", "--origin", "1,north,3", "in.dat"},
  };
  for (const auto& args : cases) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    const Outcome got = Run(args);
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.err.rfind("tevra-survey: ", 0), 0u) << got.err;
  }
  EXPECT_TRUE(Files() == QStringList{"in.dat"});
  // A name not in the table is told apart from a format that only lacks the reader.
  EXPECT_NE(Run({"read", "--format", "nope", "in.dat"}).err.find("unknown format 'nope'"),
            std::string::npos);
  EXPECT_NE(Run({"read", "--format", "gsi8", "in.dat"}).err.find("'gsi8' has no reader"),
            std::string::npos);
  // A good origin, and one whose height is left unknown.
  EXPECT_EQ(Run({"read", "--origin", "-100.5,2e0,3", "in.dat"}).status, 2);
  EXPECT_EQ(Run({"read", "--origin", "-100.5,200,", "in.dat"}).status, 0);
  EXPECT_EQ(Run({"read", "--origin", "-100.5,200", "in.dat"}).status, 0);
  EXPECT_EQ(Run({"read", "--origin=1,2,3", "in.dat"}).status, 0);
}

TEST_F(SurveyCommandTest, ConvertReplacesTheOutputOnlyWhenComplete) {
  Spit(Path("in.dat"), kDat);
  Spit(Path("out.csv"), "old\n");
  Outcome got = Run({"convert", "--to", "csv", "in.dat", "out.csv"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(Slurp(Path("out.csv")).rfind("name,code,kind,E,N,H,line\r\nK12,", 0), 0u);

  // Back again, to standard output.
  got = Run({"convert", "--to", "dat", "out.csv", "-"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.err, "out.csv: format: csv\n");
  EXPECT_EQ(got.out,
            "K12,,365760.368,2936912.007,1118.852\r\n"
            "K13,JD,365771.020,2936905.551,\r\n"
            "K15,,1.000,2.000,3.000\r\n");

  // A name the target cannot hold: every such point named on its line, nothing written.
  Spit(Path("bad.csv"),
       "name,code,kind,E,N,H,line\r\n\"A,1\",,PT,1,2,3,1\r\nB,,PT,1,2,3,2\r\n,,PT,1,2,3,3\r\n");
  Spit(Path("out.dat"), "keep me\r\n");
  got = Run({"convert", "--to", "dat", "bad.csv", "out.dat"});
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.err,
            "bad.csv: format: csv\n"
            "bad.csv:2: error: point 'A,1' does not fit dat: name has characters the format "
            "cannot hold\n"
            "bad.csv:4: error: a point without a name does not fit dat\n");
  EXPECT_EQ(Slurp(Path("out.dat")), "keep me\r\n");

  // An output that cannot be written leaves no temporary file behind.
  got = Run({"convert", "--to", "dat", "in.dat", "no/such/folder/out.dat"});
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.err.rfind("in.dat: format: dat\nin.dat:3: warning: damaged record skipped\n"
                          "tevra-survey: no/such/folder/out.dat: cannot write: ",
                          0),
            0u)
      << got.err;
  EXPECT_EQ(Files(), (QStringList{"bad.csv", "in.dat", "out.csv", "out.dat"}));
}

// A station without coordinates sits at --origin, and its shots move with it. By hand:
// not oriented, so Hz 0 gon is the azimuth north; zenith 100 gon makes the 10 m slope
// distance horizontal, and instrument and target heights are equal.
TEST_F(SurveyCommandTest, OriginMovesTheShotsOfAStationWithoutCoordinates) {
  Spit(Path("in.gt7"),
       "UNITS   M,G\r\n"
       "STN     S1,1.500,\r\n"
       "SS      P1,1.500,\r\n"
       "SD      0.0000,100.0000,10.000\r\n");
  const auto shot = [](const std::string& csv) {
    const std::size_t at = csv.find("\r\nP1,");
    return at == std::string::npos ? csv : csv.substr(at + 2, csv.find("\r\n", at + 2) - at - 2);
  };
  Outcome got = Run({"read", "--format", "gts7", "in.gt7"});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(shot(got.out), "P1,,PO,0.0000,10.0000,0.0000,3");
  got = Run({"read", "--format", "gts7", "--origin", "1000,2000,50", "in.gt7"});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(shot(got.out), "P1,,PO,1000.0000,2010.0000,50.0000,3");
  got = Run({"read", "--format=gts7", "--origin=1000,2000", "in.gt7"});
  EXPECT_EQ(shot(got.out), "P1,,PO,1000.0000,2010.0000,,3");
}

// File names are argv's bytes: a name in code page 936 (点.dat) is read, and the output
// gets exactly the bytes given, not U+FFFD.
TEST_F(SurveyCommandTest, FileNamesAreTheBytesGiven) {
  const std::string input = "\xb5\xe3.dat", output = "\xb5\xe3.csv";
  Spit(Path(input), kDat);
  Outcome got = Run({"read", input});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.out.rfind("name,code,kind,E,N,H,line\r\nK12,", 0), 0u);
  got = Run({"convert", "--to", "csv", input, output});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(::access(Path(output).c_str(), F_OK), 0);
  EXPECT_EQ(Slurp(Path(output)).rfind("name,code,kind,E,N,H,line\r\nK12,", 0), 0u);
}

// What a writer made over is a warning on the point's line; the file is written.
TEST_F(SurveyCommandTest, ConvertSaysWhatTheWriterChanged) {
  Spit(Path("in.csv"), "name,code,kind,E,N,H,line\r\nA,a b,PT,1,2,3,1\r\nB,a_b,PT,1,2,3,2\r\n");
  const Outcome got = Run({"convert", "--to", "dxf", "in.csv", "out.dxf"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.err,
            "in.csv: format: csv\n"
            "in.csv:2: warning: code 'a b' written as layer 'a_b'\n"
            "in.csv:3: warning: code 'a_b' and code 'a b' share one layer\n");
  EXPECT_NE(Slurp(Path("out.dxf")).find("a_b"), std::string::npos);
}

// A file the user made read-only stays as it is, also for root, as document saves do.
TEST_F(SurveyCommandTest, AReadOnlyOutputIsRefused) {
  Spit(Path("in.dat"), kDat);
  Spit(Path("out.csv"), "old\n");
  ASSERT_EQ(::chmod(Path("out.csv").c_str(), 0444), 0);
  const Outcome got = Run({"convert", "--to", "csv", "--format", "dat", "in.dat", "out.csv"});
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.err,
            "in.dat:3: warning: damaged record skipped\n"
            "tevra-survey: out.csv: cannot write: the file is read-only\n");
  EXPECT_EQ(Slurp(Path("out.csv")), "old\n");
  struct stat status {};
  ASSERT_EQ(::stat(Path("out.csv").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0444u);

  // The same for a GIS file, which GDAL would otherwise replace.
  Spit(Path("out.gpkg"), "old\n");
  ASSERT_EQ(::chmod(Path("out.gpkg").c_str(), 0444), 0);
  const Outcome gis = Run({"convert", "--to", "gpkg", "--format", "dat", "in.dat", "out.gpkg"});
  EXPECT_EQ(gis.status, 1);
  EXPECT_NE(gis.err.find("tevra-survey: out.gpkg: cannot write: the file is read-only\n"),
            std::string::npos)
      << gis.err;
  EXPECT_EQ(Slurp(Path("out.gpkg")), "old\n");
}

// A full disk is named as the system names it, for standard output and for a file;
// the file's folder keeps no temporary file.
TEST_F(SurveyCommandTest, AFullDiskSaysSo) {
  std::string many;
  for (int i = 0; i < 2000; ++i) many += "P" + std::to_string(i) + ",,1000.000,2000.000,3.000\r\n";
  Spit(Path("many.dat"), many);

  stdoutPath_ = "/dev/full";
  Outcome got = Run({"read", "--format", "dat", "many.dat"});
  stdoutPath_.clear();
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.err, "tevra-survey: -: cannot write: No space left on device\n");

  const std::string small = Path("small");
  ASSERT_EQ(::mkdir(small.c_str(), 0755), 0);
  if (::mount("tevra-test", small.c_str(), "tmpfs", 0, "size=16k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
  got = Run({"convert", "--to", "csv", "--format", "dat", "many.dat", "small/out.csv"});
  const QStringList left =
      QDir(QString::fromStdString(small)).entryList(QDir::Files | QDir::Hidden);
  ::umount2(small.c_str(), MNT_DETACH);
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.err, "tevra-survey: small/out.csv: cannot write: No space left on device\n");
  EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

}  // namespace

// --- Points on the map: --crs, the GIS formats, the site fit ---

// Two points on the central meridian of CGCS2000 / 3-degree Gauss-Kruger CM 117E
// (EPSG:4548, no zone number in the eastings).
const std::string kGridDat =
    "P1,,500000.000,3000000.000,50.000\r\n"
    "P2,TREE,500100.000,3000200.000,51.500\r\n";

// One feature of a GIS file as OGR reads it back.
struct GisFeature {
  std::string name;
  double x = 0, y = 0;
};

// Every feature of the file's first layer, or nothing when OGR cannot open it.
std::optional<std::vector<GisFeature>> ReadBack(const std::string& path) {
  GDALAllRegister();
  GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                    nullptr, nullptr);
  if (!dataset) return std::nullopt;
  std::vector<GisFeature> features;
  OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
  OGR_L_ResetReading(layer);
  while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
    OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
    features.push_back({OGR_F_GetFieldAsString(feature, OGR_F_GetFieldIndex(feature, "name")),
                        OGR_G_GetX(geometry, 0), OGR_G_GetY(geometry, 0)});
    OGR_F_Destroy(feature);
  }
  GDALClose(dataset);
  return features;
}

TEST_F(SurveyCommandTest, CrsListsTheEpsgSystemsThatHoldEveryWord) {
  const Outcome found = Run({"crs", "cgcs2000", "117E", "3-degree"});
  EXPECT_EQ(found.status, 0);
  EXPECT_NE(found.out.find("EPSG:4548\tCGCS2000 / 3-degree Gauss-Kruger CM 117E\n"),
            std::string::npos)
      << found.out;
  const Outcome none = Run({"crs", "cgcs2000", "no-such-word"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("no EPSG coordinate system"), std::string::npos) << none.err;
}

TEST_F(SurveyCommandTest, LatlonGivesTheWgs84DegreesCs2csGives) {
  Spit(Path("grid.dat"), kGridDat);
  const Outcome got = Run({"convert", "--crs", "EPSG:4548", "--to", "latlon", "grid.dat", "-"});
  EXPECT_EQ(got.status, 0) << got.err;
  // printf '3000000 500000\n3000200 500100\n' | cs2cs -d 9 EPSG:4548 EPSG:4326
  // (cs2cs reads northing first and prints latitude first):
  //   27.111635508	117.000000000 0.000000000
  //   27.113440472	117.001008521 0.000000000
  EXPECT_EQ(got.out,
            "name,code,kind,lat,lon,H,line\r\n"
            "P1,,PT,27.111635508,117.000000000,50.0000,1\r\n"
            "P2,TREE,PT,27.113440472,117.001008521,51.5000,2\r\n");
  // dat declares no unit: it takes the CRS's, said once.
  EXPECT_NE(got.err.find("grid.dat: note: the data declare no unit"), std::string::npos) << got.err;
}

TEST_F(SurveyCommandTest, FeetDataWithAMetreCrsAreRefused) {
  // GSI unit digit 1: 1/1000 ft.
  Spit(Path("feet.gsi"), "110001+000000A1 81..11+00012345 82..17+00123456\r\n");
  const Outcome got = Run({"convert", "--crs", "EPSG:4548", "--to", "gpkg", "feet.gsi", "o.gpkg"});
  EXPECT_EQ(got.status, 1);
  EXPECT_NE(got.err.find("feet.gsi: error: the data are in "), std::string::npos) << got.err;
  EXPECT_FALSE(Files().contains("o.gpkg"));
}

TEST_F(SurveyCommandTest, ABallparkDatumWarnsWhereLongitudesAndLatitudesGoOut) {
  // Beijing 1954 has no published operation to WGS 84 around 117°E, 27°N.
  Spit(Path("grid.dat"), kGridDat);
  const Outcome lonlat = Run({"convert", "--crs", "EPSG:2436", "--to", "latlon", "grid.dat", "-"});
  EXPECT_EQ(lonlat.status, 0) << lonlat.err;
  EXPECT_NE(lonlat.err.find("warning: PROJ knows only a ballpark operation"), std::string::npos)
      << lonlat.err;
  const Outcome grid = Run({"convert", "--crs", "EPSG:2436", "--to", "gpkg", "grid.dat", "o.gpkg"});
  EXPECT_EQ(grid.status, 0) << grid.err;
  EXPECT_EQ(grid.err.find("ballpark"), std::string::npos) << grid.err;
}

TEST_F(SurveyCommandTest, APointOffTheGridIsAnErrorForLonLatAndAWarningForGridFiles) {
  // A zone-numbered easting (zone 39) given to a CRS without zone numbers.
  Spit(Path("grid.dat"), kGridDat + "P3,,39500000.000,3000000.000,1.0\r\n");
  const Outcome lonlat = Run(
      {"convert", "--crs", "EPSG:4548", "--to", "kml", "grid.dat", "out.kml"});
  EXPECT_EQ(lonlat.status, 1);
  EXPECT_NE(lonlat.err.find("grid.dat:3: error: point 'P3' has the easting 39500000.0000"),
            std::string::npos)
      << lonlat.err;
  EXPECT_FALSE(Files().contains("out.kml"));

  const Outcome grid = Run(
      {"convert", "--crs", "EPSG:4548", "--to", "gpkg", "grid.dat", "out.gpkg"});
  EXPECT_EQ(grid.status, 0) << grid.err;
  EXPECT_NE(grid.err.find("grid.dat:3: warning: point 'P3'"), std::string::npos) << grid.err;
  const auto features = ReadBack(Path("out.gpkg"));
  ASSERT_TRUE(features);
  EXPECT_EQ(features->size(), 3u);
}

TEST_F(SurveyCommandTest, GisFilesReadBackThroughOgr) {
  Spit(Path("grid.dat"), kGridDat);
  struct Case {
    std::string format, file;
    double x, y;  // of P1: grid values, or longitude and latitude (cs2cs, above)
  };
  const Case cases[] = {
      {"gpkg", "out.gpkg", 500000.0, 3000000.0},
      {"shp", "out.shp", 500000.0, 3000000.0},
      {"kml", "out.kml", 117.0, 27.111635508},
      {"geojson", "out.geojson", 117.0, 27.111635508},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const Outcome got = Run(
        {"convert", "--crs", "EPSG:4548", "--to", c.format, "grid.dat", c.file});
    EXPECT_EQ(got.status, 0) << got.err;
    const auto features = ReadBack(Path(c.file));
    ASSERT_TRUE(features);
    ASSERT_EQ(features->size(), 2u);
    EXPECT_EQ((*features)[0].name, "P1");
    EXPECT_NEAR((*features)[0].x, c.x, 1e-9);
    EXPECT_NEAR((*features)[0].y, c.y, 1e-9);
  }
  // A name that is neither UTF-8 nor GBK goes out with U+FFFD, said on its line.
  Spit(Path("odd.dat"), kGridDat + "\xffX,,500050.000,3000050.000,1.0\r\n");
  const Outcome odd = Run({"convert", "--crs", "EPSG:4548", "--to", "gpkg", "odd.dat", "odd.gpkg"});
  EXPECT_EQ(odd.status, 0) << odd.err;
  EXPECT_NE(odd.err.find("odd.dat:3: warning: point '"), std::string::npos) << odd.err;
  const auto odd_features = ReadBack(Path("odd.gpkg"));
  ASSERT_TRUE(odd_features);
  ASSERT_EQ(odd_features->size(), 3u);
  EXPECT_EQ((*odd_features)[2].name, "\xef\xbf\xbdX");

  // Without a CRS geojson is survey's own writer, grid values as they are.
  const Outcome plain = Run({"convert", "--to", "geojson", "grid.dat", "plain.geojson"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  const auto features = ReadBack(Path("plain.geojson"));
  ASSERT_TRUE(features);
  ASSERT_EQ(features->size(), 2u);
  EXPECT_NEAR((*features)[0].x, 500000.0, 1e-9);
}

TEST_F(SurveyCommandTest, AShapefileReplacesTheOldOneAndItsPrj) {
  Spit(Path("grid.dat"), kGridDat);
  ASSERT_EQ(Run({"convert", "--crs", "EPSG:4548", "--to", "shp", "grid.dat", "out.shp"}).status, 0);
  ASSERT_TRUE(Files().contains("out.prj"));
  Spit(Path("one.dat"), "Q1,,1000.000,2000.000,3.000\r\n");
  const Outcome got = Run({"convert", "--to", "shp", "one.dat", "out.shp"});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_FALSE(Files().contains("out.prj")) << Files().join(' ').toStdString();
  const auto features = ReadBack(Path("out.shp"));
  ASSERT_TRUE(features);
  ASSERT_EQ(features->size(), 1u);
  EXPECT_EQ((*features)[0].name, "Q1");
}

TEST_F(SurveyCommandTest, GeoUsageErrorsAreStatusTwo) {
  Spit(Path("grid.dat"), kGridDat);
  const std::vector<std::vector<std::string>> cases = {
      {"convert", "--to", "kml", "grid.dat", "out.kml"},
      {"convert", "--to", "latlon", "grid.dat", "-"},
      {"convert", "--crs", "EPSG:4548", "--to", "gpkg", "grid.dat", "-"},
      {"convert", "--crs", "EPSG:4548", "--to", "shp", "grid.dat", "-"},
      {"convert", "--to", "shp", "grid.dat", "out"},
      {"convert", "--crs", "EPSG:4548", "--to", "kml", "grid.dat", "out.txt"},
      {"convert", "--crs", "EPSG:999999", "--to", "gpkg", "grid.dat", "out.gpkg"},
      {"read", "--crs", "+proj=nonsense", "grid.dat"},
      {"read", "--heights", "shift", "grid.dat"},
      {"fit", "--heights", "slope", "grid.dat", "grid.dat"},
      {"fit", "grid.dat"},
      {"crs"},
  };
  for (const auto& args : cases) {
    const Outcome got = Run(args);
    EXPECT_EQ(got.status, 2) << args[1] << " " << args[2];
    EXPECT_NE(got.err.find("Try 'tevra-survey --help'"), std::string::npos) << got.err;
  }
  EXPECT_TRUE(Files() == QStringList{"grid.dat"}) << Files().join(' ').toStdString();
}

// Local points carried onto the grid by hand with theta = 30°, m = 1.0001 (100 ppm),
// dE = 500000, dN = 3000000 and heights + 2.5:
//   E' = 500000 + 1.0001 (E cos 30° - N sin 30°), N' = 3000000 + 1.0001 (E sin 30° + N cos 30°)
// e.g. K1 (1000, 1000): E' = 500000 + 1000.1 * 0.3660254 = 500366.062006,
//                       N' = 3000000 + 1000.1 * 1.3660254 = 3001366.162006.
const std::string kLocal =
    "K1,,1000,1000,10\r\nK2,,1100,1000,11\r\nK3,,1000,1150,12\r\nK4,,1080,1120,13\r\n"
    "A9,,1050,1050,10\r\n";
const std::string kGrid =
    "K1,,500366.062006,3001366.162006,12.5\r\n"
    "K2,,500452.673207,3001416.167006,13.5\r\n"
    "K3,,500291.054506,3001496.078807,14.5\r\n"
    "K4,,500375.344967,3001510.099447,15.5\r\n";

TEST_F(SurveyCommandTest, FitFindsTheParametersThePointsWereMadeWith) {
  Spit(Path("local.dat"), kLocal);
  Spit(Path("grid.dat"), kGrid);
  const Outcome got = Run({"fit", "local.dat", "grid.dat", "-o", "site.txt"});
  EXPECT_EQ(got.status, 0) << got.err;
  for (const char* line :
       {"dE     500000.0000\n", "dN     3000000.0000\n", "theta  30°00'00.00\"\n",
        // the grid values' last decimal (1 µm over 200 m) leaves 0.01 ppm
        "m      1.00010000", "(100.00", "heights shift 2.5000\n",
        "K4\t0.0000\t0.0000\t0.0000\t0.0000\n"})
    EXPECT_NE(got.out.find(line), std::string::npos) << line << "\n" << got.out;
  EXPECT_EQ(got.out.find('*'), std::string::npos) << got.out;

  // --transform carries A9 (1050, 1050, 10) as the parameters say:
  //   E' = 500000 + 1050.105 * (cos 30° - sin 30°) = 500384.365107
  //   N' = 3000000 + 1050.105 * (sin 30° + cos 30°) = 3001434.470107, H' = 12.5
  const Outcome moved = Run({"read", "--transform", "site.txt", "local.dat"});
  EXPECT_EQ(moved.status, 0) << moved.err;
  EXPECT_NE(moved.out.find("A9,,PT,500384.3651,3001434.4701,12.5000,5\r\n"), std::string::npos)
      << moved.out;

  // Parameters that do not read are the file's failure, and nothing is printed.
  Spit(Path("bad.txt"), "de=1\nfoo=2\n");
  const Outcome bad = Run({"read", "--transform", "bad.txt", "local.dat"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("tevra-survey: bad.txt: line 2"), std::string::npos) << bad.err;
}

TEST_F(SurveyCommandTest, FitMarksWhatTheToleranceRefusesAndNeedsTwoPoints) {
  // K4 moved 0.2 east in the grid file: its residual stands out.
  std::string grid = kGrid;
  grid.replace(grid.find("500375.344967"), 13, "500375.544967");
  Spit(Path("local.dat"), kLocal);
  Spit(Path("grid.dat"), grid);
  const Outcome marked = Run({"fit", "--tolerance", "0.05", "local.dat", "grid.dat"});
  EXPECT_EQ(marked.status, 0) << marked.err;
  const std::size_t k4 = marked.out.find("\nK4\t");
  ASSERT_NE(k4, std::string::npos) << marked.out;
  EXPECT_EQ(marked.out.substr(marked.out.find('\n', k4 + 1) - 2, 2), "\t*") << marked.out;

  Spit(Path("two.dat"), kGrid.substr(0, kGrid.find("K3")));
  const Outcome two = Run({"fit", "local.dat", "two.dat"});
  EXPECT_EQ(two.status, 0) << two.err;
  EXPECT_NE(two.out.find("nothing checks them"), std::string::npos) << two.out;

  Spit(Path("one.dat"), kGrid.substr(0, kGrid.find("K2")));
  const Outcome one = Run({"fit", "local.dat", "one.dat"});
  EXPECT_EQ(one.status, 1);
  EXPECT_NE(one.err.find("1 common point(s)"), std::string::npos) << one.err;
}

TEST_F(SurveyCommandTest, FitSaysWhichRowOfARepeatedNameItTook) {
  // K1 a second time as a coordinate record: the latest one is taken, and said.
  Spit(Path("local.dat"), kLocal + "K1,,1000,1000,10\r\n");
  Spit(Path("grid.dat"), kGrid);
  const Outcome got = Run({"fit", "local.dat", "grid.dat"});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_NE(got.err.find("local.dat:6: note: point 'K1' is used 2 times; line 6 taken"),
            std::string::npos)
      << got.err;
}
