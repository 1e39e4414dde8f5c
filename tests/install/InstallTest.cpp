// The game as `cmake --install` puts it on a desktop: the executable in a folder of its own
// behind a link in bin/, the desktop entry, the themed icons and the metainfo, checked in a
// prefix of the test's own; and the executable finding its real folder through links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <QXmlStreamReader>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Outcome {
  std::optional<int> exitCode;  // none if it was killed at the deadline or did not end normally
  std::string output;           // stdout and stderr together
};

// Runs a program to its end, or kills it at the deadline.
Outcome RunToEnd(const std::vector<std::string>& argv, const fs::path& log,
                 std::chrono::seconds timeout = 120s) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  Outcome outcome;
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) return outcome;
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out);
  if (pid < 0) return outcome;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      outcome.output = ReadText(log) + "\n(killed after " + std::to_string(timeout.count()) + " s)";
      return outcome;
    }
    std::this_thread::sleep_for(10ms);
  }
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  outcome.output = ReadText(log);
  return outcome;
}

// `cmake --install` writes its list of installed files into the build folder; the player's
// own list from a real install is put back as it was.
class KeepInstallManifest {
 public:
  explicit KeepInstallManifest(fs::path path) : path_(std::move(path)) {
    if (fs::exists(path_)) saved_ = ReadText(path_);
  }
  ~KeepInstallManifest() {
    if (saved_) {
      std::ofstream(path_, std::ios::binary | std::ios::trunc) << *saved_;
    } else {
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }
  KeepInstallManifest(const KeepInstallManifest&) = delete;
  KeepInstallManifest& operator=(const KeepInstallManifest&) = delete;

 private:
  fs::path path_;
  std::optional<std::string> saved_;
};

// The keys of a desktop entry's [Desktop Entry] group, values with the string escapes undone.
std::map<std::string, std::string> ReadDesktopEntry(const fs::path& path) {
  std::map<std::string, std::string> keys;
  std::istringstream in(ReadText(path));
  bool inGroup = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!inGroup || eq == std::string::npos) continue;
    std::string value;
    for (std::size_t i = eq + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        const char c = line[++i];
        value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
      } else {
        value += line[i];
      }
    }
    keys[line.substr(0, eq)] = value;
  }
  return keys;
}

// The arguments of an Exec value, with its quoting undone (%% is a literal %).
std::vector<std::string> ExecArguments(const std::string& exec) {
  std::vector<std::string> args;
  std::string arg;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted && c == '\\' && i + 1 < exec.size()) {
      arg += exec[++i];
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
      arg += exec[++i];
    } else if (c == ' ' && !quoted) {
      if (any || !arg.empty()) args.push_back(arg);
      arg.clear();
      any = false;
    } else {
      arg += c;
    }
  }
  if (any || !arg.empty()) args.push_back(arg);
  return args;
}

// What the metainfo names: its id and the desktop entry it launches, and the file names of
// its screenshots in their order.
struct Metainfo {
  std::map<std::string, std::string> names;
  std::vector<std::string> screenshots;
};

Metainfo ReadMetainfo(const fs::path& path) {
  QFile file(QString::fromStdString(path.string()));
  Metainfo found;
  if (!file.open(QIODevice::ReadOnly)) return found;
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const std::string name = xml.name().toString().toStdString();
    if (name == "id" || name == "launchable") {
      found.names[name] = xml.readElementText().toStdString();
    } else if (name == "image") {
      found.screenshots.push_back(
          fs::path(xml.readElementText().toStdString()).filename().string());
    }
  }
  if (xml.hasError()) found.names["error"] = xml.errorString().toStdString();
  return found;
}

// The images of docs/ that the README shows, in their order; those of the web page, in
// docs/web/, are no pictures of the installed game.
std::vector<std::string> ReadmeScreenshots() {
  const std::string readme = ReadText(fs::path(QUELLMAR_SOURCE_DIR) / "README.md");
  std::vector<std::string> found;
  const std::string mark = "](docs/";
  for (std::size_t at = readme.find(mark); at != std::string::npos;
       at = readme.find(mark, at + 1)) {
    const std::size_t from = at + mark.size();
    const std::string name = readme.substr(from, readme.find(')', from) - from);
    if (name.find('/') == std::string::npos) found.push_back(name);
  }
  return found;
}

constexpr int kThemeSizes[] = {16, 32, 48, 64, 128, 256};

// `cmake --install` of the build into prefix; manifest gets the list of the files it wrote.
Outcome InstallInto(const fs::path& prefix, const fs::path& log, std::string* manifest) {
  const fs::path listed = fs::path(QUELLMAR_BUILD_DIR) / "install_manifest.txt";
  KeepInstallManifest keep(listed);
  Outcome installed =
      RunToEnd({CMAKE_COMMAND, "--install", QUELLMAR_BUILD_DIR, "--prefix", prefix.string()}, log);
  *manifest = ReadText(listed);
  return installed;
}

// One install into a prefix with a blank, a dollar and quotes in it, which the desktop
// entry's Exec must quote.
class Install : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = new support::TempFolder("quellmar-install");
    prefix_ = tmp_->path() / "home of $a \"b\"" / ".local";
    std::string manifest;
    installed_ = new Outcome(InstallInto(prefix_, tmp_->path() / "install.log", &manifest));
  }
  static void TearDownTestSuite() {
    delete installed_;
    delete tmp_;
  }
  void SetUp() override {
    ASSERT_FALSE(tmp_->path().empty());
    ASSERT_EQ(installed_->exitCode, 0) << installed_->output;
  }

  static fs::path Entry() { return prefix_ / "share/applications" / (kAppId + ".desktop"); }
  static fs::path MetainfoPath() { return prefix_ / "share/metainfo" / (kAppId + ".metainfo.xml"); }

  static inline const std::string kAppId = QUELLMAR_APP_ID;
  static inline support::TempFolder* tmp_ = nullptr;
  static inline fs::path prefix_;
  static inline Outcome* installed_ = nullptr;
};

TEST_F(Install, PutsTheGameInAFolderOfItsOwnBehindALinkAndTheEntryLaunchesTheLink) {
  const fs::path game = prefix_ / "lib/quellmar/Quellmar";
  const fs::path link = prefix_ / "bin/quellmar";
  ASSERT_TRUE(fs::is_regular_file(game)) << game;
  EXPECT_NE(fs::status(game).permissions() & fs::perms::owner_exec, fs::perms::none);
  ASSERT_TRUE(fs::is_symlink(link)) << link;
  EXPECT_TRUE(fs::read_symlink(link).is_relative()) << "the prefix can move";
  EXPECT_EQ(fs::canonical(link), fs::canonical(game));
  // Nothing else beside the game: its folder holds ranking.txt once a score is kept.
  EXPECT_EQ(std::distance(fs::directory_iterator(game.parent_path()), fs::directory_iterator()), 1);

  const std::map<std::string, std::string> entry = ReadDesktopEntry(Entry());
  ASSERT_TRUE(entry.count("Exec")) << Entry();
  EXPECT_EQ(ExecArguments(entry.at("Exec")), std::vector<std::string>{link.string()});
  EXPECT_EQ(entry.count("Icon") ? entry.at("Icon") : "", kAppId);
  EXPECT_EQ(entry.count("Name") ? entry.at("Name") : "", "Quellmar");
  EXPECT_EQ(entry.count("Type") ? entry.at("Type") : "", "Application");

  for (int size : kThemeSizes) {
    const fs::path icon = prefix_ / "share/icons/hicolor" /
                          (std::to_string(size) + "x" + std::to_string(size)) / "apps" /
                          (kAppId + ".png");
    const QImage image(QString::fromStdString(icon.string()));
    EXPECT_EQ(image.size(), QSize(size, size)) << icon;
    EXPECT_TRUE(image.hasAlphaChannel()) << icon;
  }

  EXPECT_EQ(
      ReadMetainfo(MetainfoPath()).names,
      (std::map<std::string, std::string>{{"id", kAppId}, {"launchable", kAppId + ".desktop"}}));
  EXPECT_TRUE(fs::is_regular_file(prefix_ / "share/man/man6/quellmar.6"));
}

// The README's removal, `xargs rm < install_manifest.txt`, leaves nothing but the scores.
TEST(InstallRemoval, TheManifestListsEveryFileButTheScores) {
  support::TempFolder tmp("quellmar-uninstall");
  ASSERT_FALSE(tmp.path().empty());
  const fs::path prefix = tmp.path() / ".local";
  std::string manifest;
  const Outcome installed = InstallInto(prefix, tmp.path() / "install.log", &manifest);
  ASSERT_EQ(installed.exitCode, 0) << installed.output;
  std::ofstream(prefix / "lib/quellmar/ranking.txt", std::ios::binary) << "Level 1\r\n";
  std::istringstream lines(manifest);
  int removed = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(fs::remove(line)) << line << " is listed but was not installed";
    ++removed;
  }
  EXPECT_GE(removed, 10);
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
    if (!entry.is_directory() || entry.is_symlink())
      left.push_back(fs::relative(entry.path(), prefix).string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"lib/quellmar/ranking.txt"});
}

// A software centre shows what the README shows, and every image is in docs/.
TEST_F(Install, MetainfoShowsTheReadmesScreenshots) {
  const std::vector<std::string> readme = ReadmeScreenshots();
  ASSERT_GE(readme.size(), 2u);
  EXPECT_EQ(ReadMetainfo(MetainfoPath()).screenshots, readme);
  for (const std::string& name : readme)
    EXPECT_TRUE(fs::is_regular_file(fs::path(QUELLMAR_SOURCE_DIR) / "docs" / name)) << name;
}

TEST_F(Install, DesktopEntryPassesDesktopFileValidate) {
  const std::optional<std::string> tool = support::FindProgram("desktop-file-validate");
  if (!tool) GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
  const Outcome checked = RunToEnd({*tool, Entry().string()}, tmp_->path() / "validate.log");
  EXPECT_EQ(checked.exitCode, 0) << checked.output;
  EXPECT_EQ(checked.output, "") << "hints and warnings count too";
}

TEST_F(Install, MetainfoPassesAppstreamcliValidate) {
  const std::optional<std::string> tool = support::FindProgram("appstreamcli");
  if (!tool) GTEST_SKIP() << "appstreamcli is not installed (appstream)";
  const Outcome checked = RunToEnd({*tool, "validate", "--no-net", MetainfoPath().string()},
                                   tmp_->path() / "validate.log");
  EXPECT_EQ(checked.exitCode, 0) << checked.output;
}

// How the game may be started: its real folder, where ranking.txt lies, is found every time.
struct LinkCase {
  const char* name;
  // Folders and links to make below the test's folder, then the path to start.
  std::vector<std::pair<std::string, std::string>> links;  // link -> target
  const char* start;
  friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

class FolderThroughLinks : public testing::TestWithParam<LinkCase> {};

TEST_P(FolderThroughLinks, TheGameFindsItsRealFolder) {
  const LinkCase& c = GetParam();
  support::TempFolder tmp("quellmar-links");
  ASSERT_FALSE(tmp.path().empty());
  const fs::path real = tmp.path() / "lib/quellmar";
  fs::create_directories(real);
  fs::copy_file(QUELLMAR_RANKING_PATH_PROBE, real / "Quellmar");
  fs::create_directories(tmp.path() / "bin");
  for (const auto& [link, target] : c.links) {
    const std::string to = target[0] == '@' ? (tmp.path() / target.substr(1)).string() : target;
    fs::create_symlink(to, tmp.path() / link);
  }
  const Outcome ran = RunToEnd({(tmp.path() / c.start).string()}, tmp.path() / "probe.log", 120s);
  ASSERT_EQ(ran.exitCode, 0) << ran.output;
  EXPECT_EQ(ran.output, (fs::canonical(real) / "ranking.txt").string());
}

// "@x" is the absolute path of x below the test's folder.
INSTANTIATE_TEST_SUITE_P(
    Starts, FolderThroughLinks,
    testing::Values(
        LinkCase{"Itself", {}, "lib/quellmar/Quellmar"},
        LinkCase{"RelativeLinkAsInstalled",
                 {{"bin/quellmar", "../lib/quellmar/Quellmar"}},
                 "bin/quellmar"},
        LinkCase{"AbsoluteLink", {{"bin/quellmar", "@lib/quellmar/Quellmar"}}, "bin/quellmar"},
        LinkCase{"LinkToALink",
                 {{"bin/quellmar", "../lib/quellmar/Quellmar"}, {"desktop-link", "bin/quellmar"}},
                 "desktop-link"},
        LinkCase{"LinkedFolder", {{"games", "lib/quellmar"}}, "games/Quellmar"}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts ./Quellmar enter in the folder at dirFd, its output to log, after the child has run
// prepare (which returns false to end it with 77, "cannot be shown here"). Its exit code, or
// none if it did not end normally.
std::optional<int> RunProbeIn(int dirFd, const fs::path& log,
                              const std::function<bool()>& prepare) {
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) return std::nullopt;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!prepare()) _exit(77);
    if (dup2(out, 1) < 0 || fchdir(dirFd) != 0) _exit(127);
    execl("./Quellmar", "./Quellmar", "enter", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

// Below a path longer than PATH_MAX (4,439 bytes here) every call that takes the whole path
// fails; the game still finds its folder, and keeps its scores there.
TEST(LongPath, TheGameBeyondPathMaxFindsItsFolderAndSavesThere) {
  support::TempFolder tmp("quellmar-long");
  ASSERT_FALSE(tmp.path().empty());
  const support::ScopedEnv home("HOME", tmp.path().string());
  const support::ScopedEnv data("XDG_DATA_HOME", nullptr);
  const std::string piece(200, 'd');
  std::string deep = tmp.path().string();
  int fd = open(deep.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  while (deep.size() < 4439 - 12) {
    ASSERT_EQ(mkdirat(fd, piece.c_str(), 0755), 0);
    const int next = openat(fd, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    ASSERT_GE(fd = next, 0);
    deep += "/" + piece;
  }
  ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
  {
    const std::string probe = ReadText(QUELLMAR_RANKING_PATH_PROBE);
    ASSERT_FALSE(probe.empty());
    const int out = openat(fd, "Quellmar", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    ASSERT_GE(out, 0);
    ASSERT_EQ(write(out, probe.data(), probe.size()), static_cast<ssize_t>(probe.size()));
    ASSERT_EQ(close(out), 0);
  }
  // Nor can the program be started by its path: it is started from its folder.
  const fs::path log = tmp.path() / "probe.log";
  EXPECT_EQ(RunProbeIn(fd, log, [] { return true; }), 0) << ReadText(log);
  EXPECT_EQ(ReadText(log), deep + "/ranking.txt");  // and no message
  const int saved = openat(fd, "ranking.txt", O_RDONLY | O_CLOEXEC);
  close(fd);
  ASSERT_GE(saved, 0) << "no ranking.txt beside the game";
  char bytes[128] = {};
  const ssize_t n = read(saved, bytes, sizeof bytes - 1);
  close(saved);
  EXPECT_EQ(std::string(bytes, n > 0 ? static_cast<std::size_t>(n) : 0),
            "Level 1\r\n1\t123\tFOUND\r\nLevel 2\r\nLevel 3\r\n");
  EXPECT_FALSE(fs::exists(tmp.path() / ".local")) << "the scores went to the user's folder";
}

// Where the executable's folder cannot be found at all (here: no /proc), the game says so at
// the save, and writes nothing into the current folder.
TEST(LongPath, AGameThatCannotFindItsFolderSaysSoAndUsesNoOtherFolder) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime in the game cannot run without /proc; the plain "
                  "build runs this test";
#endif
  support::TempFolder tmp("quellmar-nofolder");
  ASSERT_FALSE(tmp.path().empty());
  fs::copy_file(QUELLMAR_RANKING_PATH_PROBE, tmp.path() / "Quellmar");
  const int fd = open(tmp.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const fs::path log = tmp.path() / "probe.log";
  const std::optional<int> code = RunProbeIn(fd, log, [] {
    // A mount namespace of the child's own, with an empty /proc; a user namespace first
    // where the tests do not run as root.
    const int flags = CLONE_NEWNS | (geteuid() == 0 ? 0 : CLONE_NEWUSER);
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    return unshare(flags) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", "/proc", "tmpfs", 0, "size=16k") == 0;
  });
  close(fd);
  if (code == 77) GTEST_SKIP() << "no mount namespace to hide /proc in";
  ASSERT_EQ(code, 0) << ReadText(log);
  EXPECT_EQ(ReadText(log),
            "\nランキングファイルが書き込めません:\n実行ファイルのフォルダーが見つかりません。");
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 2)
      << "only the game and its log";
}

}  // namespace
