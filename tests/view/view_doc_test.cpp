/*
 * Opens and saves documents through the document and its view against real files in a folder made
 * for each test, and checks the pane text, title, path, modified flag, files on disk and the
 * message boxes shown. Watchdog ends an open that blocks, so a hang becomes a failure.
 * AsOrdinaryUser and OpenToOrdinaryUser make a run as root meet the permission checks of an
 * ordinary user. Each helper is built before the call under test and restores state in its
 * destructor, so their scopes set the order. Cases cover byte-exact round trips, the size limit,
 * missing and non-regular files, symbolic links, failed writes, read-only files and folders
 * without write access.
 */
#include <QFileInfo>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/pty_pair.h"
#include "support/recorded_boxes.h"
#include "view_fixture.h"

namespace tevra::test {
namespace {

namespace fs = std::filesystem;

// Runs unblock once the deadline has passed, unless the object is gone by then.
class Watchdog {
 public:
  // The thread waits for finished_ for up to 10 seconds. Only if that time runs out, and unblock
  // is not empty, does it call unblock.
  explicit Watchdog(std::function<void()> unblock)
      : thread_([this, unblock = std::move(unblock)] {
          std::unique_lock lock(mutex_);
          // wait_for with a predicate also covers a destructor that ran before this thread began
          // waiting, because finished_ is read under the lock.
          if (!done_.wait_for(lock, std::chrono::seconds(10), [this] { return finished_; }) &&
              unblock)
            unblock();
        }) {}
  // If the deadline has passed, unblock has already run or is running, and join waits for it to
  // finish.
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  // Must stay the last member, because members are built in order of declaration and the thread
  // uses the mutex, the condition and the flag as soon as it starts.
  std::thread thread_;
};

// Root writes anywhere, so what an ordinary user may not do is tried as one: while the
// object lives, a run as root acts as the user "nobody" (when asked to).
class AsOrdinaryUser {
 public:
  static constexpr uid_t kNobody = 65534;
  // Does nothing unless asked and the effective user is root. The group is changed first, because
  // once the effective user is no longer root, setegid would be refused.
  explicit AsOrdinaryUser(bool asked) : switched_(asked && ::geteuid() == 0) {
    if (switched_) {
      EXPECT_EQ(::setegid(kNobody), 0);
      EXPECT_EQ(::seteuid(kNobody), 0);
    }
  }
  // Restores in reverse order: the user becomes root again first, and only then may the group go
  // back to 0.
  ~AsOrdinaryUser() {
    if (switched_) {
      EXPECT_EQ(::seteuid(0), 0);
      EXPECT_EQ(::setegid(0), 0);
    }
  }

 private:
  bool switched_;
};

// Lets that user pass through the test's own folder (top) and hands it what it owns,
// while the object lives.
class OpenToOrdinaryUser {
 public:
  // Does nothing unless running as root. Mode 0711 lets other users pass through top without
  // listing it, and each owned path is handed to the ordinary user.
  OpenToOrdinaryUser(fs::path top, std::vector<fs::path> owned)
      : top_(std::move(top)), owned_(std::move(owned)) {
    if (::geteuid() != 0) return;
    fs::permissions(top_, fs::perms(0711));
    for (const auto& path : owned_)
      EXPECT_EQ(::chown(path.c_str(), AsOrdinaryUser::kNobody, AsOrdinaryUser::kNobody), 0);
  }
  // Gives the owned paths back to root and closes top to its owner again.
  ~OpenToOrdinaryUser() {
    if (::geteuid() != 0) return;
    for (const auto& path : owned_) EXPECT_EQ(::chown(path.c_str(), 0, 0), 0);
    fs::permissions(top_, fs::perms(0700));
  }

 private:
  fs::path top_;
  std::vector<fs::path> owned_;
};

// A listening local socket at path, removed again at the end.
class UnixSocket {
 public:
  explicit UnixSocket(fs::path path) : path_(std::move(path)) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed and at most size minus one bytes are copied, so sun_path always ends
    // in a zero byte.
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::listen(fd_, 1);
  }
  // Closing the descriptor leaves the socket's node in the folder, so it is unlinked as well.
  ~UnixSocket() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  int fd_ = -1;
};

class DocTest : public ViewTest {
 protected:
  // Tests count its Texts to check that each failure shows exactly one message and that success
  // shows none.
  RecordedBoxes boxes;
  fs::path folder = config.dir() / "docs";

  void SetUp() override { fs::create_directories(folder); }

  // The stream is a temporary in binary mode, so no newline is translated and the file is closed
  // before the path is returned.
  QString Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return QString::fromStdString((folder / name).string());
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The state after New and after an open that was refused for size.
  void ExpectEmptyUntitled() {
    EXPECT_EQ(view.GetWholeText(), "");
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("无标题"));
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    EXPECT_FALSE(doc.IsModified());
  }
};

// The fixed seed gives the same text on every run. Each step adds 3 or 4 bytes and sometimes CRLF,
// so the loop overshoots by a few bytes and resize cuts the text to exactly size, possibly through
// a byte pair.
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
      {"zero bytes", std::string("\0P1,\0\r\n\xd6\xd0\0", 10)},
      {"largest", Cp936Text(kTextLimit)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Old text in the pane first, so a load that kept any of it would show.
    view.SetWholeText("previous text");
    const QString path = Write("in.txt", c.bytes);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(view.GetWholeText(), c.bytes);
    EXPECT_EQ(view.TextLength(), c.bytes.size());
    // Each zero byte shows as its stand-in.
    EXPECT_EQ(view.toPlainText().count(QChar(0x2400)),
              std::count(c.bytes.begin(), c.bytes.end(), '\0'));
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("in.txt"));
    EXPECT_EQ(doc.GetPathName(), QFileInfo(path).absoluteFilePath());
    EXPECT_FALSE(doc.IsModified());

    const QString out = QString::fromStdString((folder / "out.txt").string());
    ASSERT_TRUE(doc.OnSaveDocument(out));
    EXPECT_EQ(Read(folder / "out.txt"), c.bytes);
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("out.txt"));
  }
  // None of the cases, including the one at exactly kTextLimit, shows a message.
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(DocTest, ATooBigFileLeavesAnEmptyUntitledDocument) {
  ASSERT_TRUE(doc.OnOpenDocument(Write("before.txt", "before")));
  Type("x");
  // One byte over the limit. Unlike a missing file, this failure also drops the earlier document
  // and its unsaved edit.
  EXPECT_FALSE(doc.OnOpenDocument(Write("big.txt", Cp936Text(kTextLimit + 1))));
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Boxes().back().text, "该文件太大，无法打开。");
  EXPECT_EQ(boxes.Boxes().back().type, MB_OK | MB_ICONEXCLAMATION);
  ExpectEmptyUntitled();
}

TEST_F(DocTest, AFileThatCannotBeOpenedChangesNothing) {
  ASSERT_TRUE(doc.OnOpenDocument(Write("kept.txt", "kept")));
  Type("!");
  const QString missing = QString::fromStdString((folder / "missing.txt").string());
  // The document keeps its text, title and unsaved "!".
  EXPECT_FALSE(doc.OnOpenDocument(missing));
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], "没有找到 " + missing.toStdString() + "。");
  EXPECT_EQ(view.GetWholeText(), "!kept");
  EXPECT_EQ(doc.GetTitle(), QStringLiteral("kept.txt"));
  EXPECT_TRUE(doc.IsModified());
}

// Only regular files are documents. A FIFO without a writer and a terminal would block
// a reader for ever; should the open wait, the watchdog ends the wait after a while so
// that the test fails instead of hanging.
TEST_F(DocTest, AnythingButARegularFileIsRefusedWithoutBlockingAndChangesNothing) {
  const fs::path fifo = folder / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PtyPair terminal;
  UnixSocket socket(folder / "socket");
  struct Case {
    const char* name;
    fs::path path;
    std::function<void()> unblock;
  };
  const Case cases[] = {
      {"folder", folder, {}},
      {"FIFO", fifo, [&] { ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)); }},
      {"terminal", terminal.path(), [&] { terminal.CloseMaster(); }},
      {"socket", socket.path(), {}},
      {"/dev/null", "/dev/null", {}},
      {"/dev/zero", "/dev/zero", {}},
  };
  ASSERT_TRUE(doc.OnOpenDocument(Write("kept.txt", "kept")));
  Type("!");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted before each case, so each refusal must add exactly one message.
    const std::size_t shown = boxes.Texts().size();
    {
      // Destroyed as soon as the open returns, so it fires only if the open blocks.
      Watchdog watchdog(c.unblock);
      EXPECT_FALSE(doc.OnOpenDocument(QString::fromStdString(c.path.string())));
    }
    ASSERT_EQ(boxes.Texts().size(), shown + 1);
    EXPECT_EQ(boxes.Texts().back(), "打开文档失败。");
    EXPECT_EQ(view.GetWholeText(), "!kept");
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("kept.txt"));
    EXPECT_TRUE(doc.IsModified());
  }
}

TEST_F(DocTest, ModifiedFlagFollowsNewOpenSaveAndEdits) {
  EXPECT_FALSE(doc.IsModified());
  Type("A");
  Key(Qt::Key_Return);
  Type("B");
  EXPECT_TRUE(view.IsTextModified());
  const QString path = QString::fromStdString((folder / "ab.txt").string());
  ASSERT_TRUE(doc.OnSaveDocument(path));
  // The Return key was saved as CRLF.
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
  // The link is relative, so the save has to resolve it within the folder.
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
  // 64 KiB is far above the 4096-byte limit set below, so the write fails part-way.
  view.SetWholeText(std::string(64 * 1024, 'n'));
  ASSERT_TRUE(doc.IsModified());

  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
  // process.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved_ok = doc.OnSaveDocument(path);
  // The limit and the handler are restored before any check, so a failing ASSERT cannot leave them
  // in place.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(Read(folder / "keep.txt"), old);
  EXPECT_TRUE(doc.IsModified());
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0].rfind("保存文档失败。", 0), 0u);
  EXPECT_NE(boxes.Texts()[0].find(path.toStdString()), std::string::npos);
  // Only keep.txt remains, so no temporary file is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(DocTest, SaveRefusesWhatIsNotARegularFileAndChangesNothing) {
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  fs::create_directory(folder / "sub");
  // Links to the FIFO, and fs::status follows the link when the type is checked afterwards.
  fs::create_symlink("pipe", folder / "link to pipe");
  PtyPair terminal;
  struct Case {
    const char* name;
    fs::path path;
    fs::file_type type;  // what stands there before and after
  };
  const Case cases[] = {
      {"FIFO", folder / "pipe", fs::file_type::fifo},
      {"folder", folder / "sub", fs::file_type::directory},
      {"link to a FIFO", folder / "link to pipe", fs::file_type::fifo},
      {"terminal", terminal.path(), fs::file_type::character},
  };
  view.SetWholeText("text");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t shown = boxes.Texts().size();
    EXPECT_FALSE(doc.OnSaveDocument(QString::fromStdString(c.path.string())));
    ASSERT_EQ(boxes.Texts().size(), shown + 1);
    EXPECT_EQ(boxes.Texts().back(), "保存文档失败。");
    EXPECT_EQ(fs::status(c.path).type(), c.type);
    EXPECT_TRUE(doc.IsModified());
    // No save succeeded, so the document stays untitled.
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("无标题"));
  }
  EXPECT_TRUE(fs::is_empty(folder / "sub"));
  // The pipe, sub and the link, and nothing created beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

// A file that the user made read-only stays as it is, also for root, whom the system
// would let replace it.
struct ReadOnlyCase {
  const char* name;
  fs::perms mode;
  bool ordinaryUser;  // saved by a user who does not own the file
};

class ReadOnlyFileTest : public DocTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyFileTest, IsNeverReplaced) {
  const ReadOnlyCase& c = GetParam();
  if (c.ordinaryUser && geteuid() != 0)
    GTEST_SKIP() << "a file of another user needs root to set up";
  const QString path = Write("read-only.txt", "old");
  fs::permissions(folder / "read-only.txt", c.mode);
  view.SetWholeText("new");
  bool saved = true;
  {
    // An empty list only opens the test's folder for passing through. AsOrdinaryUser is destroyed
    // first, so root is restored before this helper resets the folder.
    OpenToOrdinaryUser open(config.dir(), {});
    AsOrdinaryUser user(c.ordinaryUser);
    saved = doc.OnSaveDocument(path);
  }
  EXPECT_FALSE(saved);
  // Made readable again before Read, since the 0000 case cannot be opened otherwise.
  fs::permissions(folder / "read-only.txt", fs::perms(0644));
  EXPECT_EQ(Read(folder / "read-only.txt"), "old");
  EXPECT_TRUE(doc.IsModified());
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts().back().rfind("保存文档失败。", 0), 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Each case's name field becomes the name of its test.
INSTANTIATE_TEST_SUITE_P(DocTest, ReadOnlyFileTest,
                         ::testing::Values(ReadOnlyCase{"NoWriteBit", fs::perms(0444), false},
                                           ReadOnlyCase{"NoPermissionAtAll", fs::perms(0000),
                                                        false},
                                           ReadOnlyCase{"AnotherUsersFile", fs::perms(0644), true}),
                         [](const auto& info) { return std::string(info.param.name); });

// No temporary file can be made beside a file in a folder that the user may not write
// to; the file itself is written in place, and a read-only one still is not.
TEST_F(DocTest, AWritableFileInAFolderWithoutWriteAccessIsSavedInPlace) {
  // Longer than the new text, so a write in place must also shorten the file.
  const std::string old = "old, longer contents\r\n";
  Write("in place.txt", old);
  Write("read-only.txt", old);
  fs::permissions(folder / "in place.txt", fs::perms(0640));
  fs::permissions(folder / "read-only.txt", fs::perms(0444));
  struct stat before {};
  ::stat((folder / "in place.txt").c_str(), &before);

  bool savedInPlace = false;
  bool savedReadOnly = true;
  {
    OpenToOrdinaryUser open(config.dir(), {folder, folder / "in place.txt"});
    // Set while still root and after the ownership change, so even the folder's new owner cannot
    // create a file beside the one being saved.
    fs::permissions(folder, fs::perms(0555));
    AsOrdinaryUser user(true);
    view.SetWholeText("new \xd6\xd0");
    savedReadOnly = doc.OnSaveDocument(QString::fromStdString((folder / "read-only.txt").string()));
    savedInPlace = doc.OnSaveDocument(QString::fromStdString((folder / "in place.txt").string()));
  }
  // Made writable again only after the user scope has ended and root is back.
  fs::permissions(folder, fs::perms(0755));

  EXPECT_FALSE(savedReadOnly);
  EXPECT_EQ(Read(folder / "read-only.txt"), old);
  EXPECT_TRUE(savedInPlace);
  EXPECT_EQ(Read(folder / "in place.txt"), "new \xd6\xd0");
  struct stat after {};
  ::stat((folder / "in place.txt").c_str(), &after);
  // The same inode shows that the file was rewritten, not replaced by a new one.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetTitle(), QStringLiteral("in place.txt"));
  // Only the refused read-only save shows a message; the save in place shows none.
  EXPECT_EQ(boxes.Texts().size(), 1u);  // the read-only file's
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace tevra::test
