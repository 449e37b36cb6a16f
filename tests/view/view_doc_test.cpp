#include <QFileInfo>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/recorded_boxes.h"
#include "view_fixture.h"

namespace tevra::test {
namespace {

namespace fs = std::filesystem;

class DocTest : public ViewTest {
 protected:
  RecordedBoxes boxes;
  fs::path folder = config.dir() / "docs";

  void SetUp() override { fs::create_directories(folder); }

  QString Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return QString::fromStdString((folder / name).string());
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void ExpectEmptyUntitled() {
    EXPECT_EQ(view.GetWholeText(), "");
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("无标题"));
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    EXPECT_FALSE(doc.IsModified());
  }
};

std::string Cp936Text(std::size_t size) {
  std::string text;
  std::mt19937 random(7);
  while (text.size() < size) {
    text += (random() % 3 == 0) ? "\xb2\xe2\xc1\xbf" : "A1 ";  // 测量
    if (random() % 20 == 0) text += "\r\n";
  }
  text.resize(size);
  return text;
}

TEST_F(DocTest, FilesLoadAndSaveBackByteForByte) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"double-byte", "\xb5\xe3\xba\xc5 1\r\n\xd6\xd0\xce\xc4\r\n"},
      {"lone CR", "a\rb\r"},
      {"lone LF", "a\nb\n\n\r"},
      {"invalid bytes", "\x81\x30 \xff\x80\xfe\r\n\x81"},
      {"control bytes", "\x01\x1a\x7f\t"},
      {"largest", Cp936Text(kTextLimit)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view.SetWholeText("previous text");
    const QString path = Write("in.txt", c.bytes);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(view.GetWholeText(), c.bytes);
    EXPECT_EQ(view.TextLength(), c.bytes.size());
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("in.txt"));
    EXPECT_EQ(doc.GetPathName(), QFileInfo(path).absoluteFilePath());
    EXPECT_FALSE(doc.IsModified());

    const QString out = QString::fromStdString((folder / "out.txt").string());
    ASSERT_TRUE(doc.OnSaveDocument(out));
    EXPECT_EQ(Read(folder / "out.txt"), c.bytes);
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("out.txt"));
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(DocTest, TooBigOrZeroByteLeavesAnEmptyUntitledDocument) {
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {Cp936Text(kTextLimit + 1), "该文件太大，无法打开。"},
      {std::string("ab\0cd", 5), "打开文档失败。"},
      {std::string(1, '\0'), "打开文档失败。"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(doc.OnOpenDocument(Write("before.txt", "before")));
    Type("x");
    const std::size_t shown = boxes.Texts().size();
    EXPECT_FALSE(doc.OnOpenDocument(Write("bad.txt", c.bytes)));
    ASSERT_EQ(boxes.Texts().size(), shown + 1);
    EXPECT_EQ(boxes.Boxes().back().text, c.message);
    EXPECT_EQ(boxes.Boxes().back().type, MB_OK | MB_ICONEXCLAMATION);
    ExpectEmptyUntitled();
  }
}

TEST_F(DocTest, AFileThatCannotBeReadChangesNothing) {
  ASSERT_TRUE(doc.OnOpenDocument(Write("kept.txt", "kept")));
  Type("!");
  const QString missing = QString::fromStdString((folder / "missing.txt").string());
  EXPECT_FALSE(doc.OnOpenDocument(missing));
  EXPECT_FALSE(doc.OnOpenDocument(QString::fromStdString(folder.string())));  // a folder
  ASSERT_EQ(boxes.Texts().size(), 2u);
  EXPECT_EQ(boxes.Texts()[0], "没有找到 " + missing.toStdString() + "。");
  EXPECT_NE(boxes.Texts()[1].find(folder.string()), std::string::npos);
  EXPECT_EQ(view.GetWholeText(), "!kept");
  EXPECT_EQ(doc.GetTitle(), QStringLiteral("kept.txt"));
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocTest, ModifiedFlagFollowsNewOpenSaveAndEdits) {
  EXPECT_FALSE(doc.IsModified());
  Type("A");
  Key(Qt::Key_Return);
  Type("B");
  EXPECT_TRUE(view.IsTextModified());
  const QString path = QString::fromStdString((folder / "ab.txt").string());
  ASSERT_TRUE(doc.OnSaveDocument(path));
  EXPECT_EQ(Read(folder / "ab.txt"), "A\r\nB");
  EXPECT_FALSE(view.IsTextModified());
  Type("C");
  EXPECT_TRUE(view.IsTextModified());
  ASSERT_TRUE(doc.OnNewDocument());
  ExpectEmptyUntitled();
  Type("D");
  ASSERT_TRUE(doc.OnOpenDocument(path));
  EXPECT_FALSE(view.IsTextModified());
  EXPECT_EQ(view.GetWholeText(), "A\r\nB");

  // An empty pane saves as an empty file.
  ASSERT_TRUE(doc.OnNewDocument());
  ASSERT_TRUE(doc.OnSaveDocument(path));
  EXPECT_EQ(fs::file_size(folder / "ab.txt"), 0u);
}

TEST_F(DocTest, SaveKeepsPermissionsAndSymbolicLinks) {
  Write("target.txt", "old");
  fs::permissions(folder / "target.txt", fs::perms(0640));
  fs::create_symlink("target.txt", folder / "link.txt");
  view.SetWholeText("new \xd6\xd0");
  ASSERT_TRUE(doc.OnSaveDocument(QString::fromStdString((folder / "link.txt").string())));
  EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
  EXPECT_EQ(Read(folder / "target.txt"), "new \xd6\xd0");
  EXPECT_EQ(fs::status(folder / "target.txt").permissions() & fs::perms::all, fs::perms(0640));
  // No temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// A write that fails half-way (the file size limit stands in for a full disk, and
// holds for root as well) leaves the old file as it was.
TEST_F(DocTest, AFailedSaveKeepsTheOldFileAndTheModifiedState) {
  const std::string old = "old contents\r\n";
  const QString path = Write("keep.txt", old);
  view.SetWholeText(std::string(64 * 1024, 'n'));
  ASSERT_TRUE(doc.IsModified());

  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved_ok = doc.OnSaveDocument(path);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(Read(folder / "keep.txt"), old);
  EXPECT_TRUE(doc.IsModified());
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0].rfind("保存文档失败。", 0), 0u);
  EXPECT_NE(boxes.Texts()[0].find(path.toStdString()), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(DocTest, ASaveIntoAFolderWithoutWriteAccessFails) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  const QString path = Write("locked.txt", "old");
  fs::permissions(folder, fs::perms(0500));
  Type("x");
  EXPECT_FALSE(doc.OnSaveDocument(path));
  fs::permissions(folder, fs::perms(0700));
  EXPECT_EQ(Read(folder / "locked.txt"), "old");
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

}  // namespace
}  // namespace tevra::test
