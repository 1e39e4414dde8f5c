// The built game end to end: a copy of the executable runs on a virtual X server of the
// test's own, a screenshot of the whole screen must show the dealt board, every menu and
// dialog opens from the menu bar with real clicks, and the game must end cleanly when the
// player leaves it; natively on Wayland too, under weston nested in that X server.
// QUELLMAR_SMOKE_EXE names another executable to copy; QUELLMAR_SMOKE_INSTALLED an installed
// command (as the package's /usr/games/quellmar) to start where it lies, whose scores go to
// the player's data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

// AT-SPI, the desktop's accessibility bus, as a screen reader reads it (C, on GLib).
#include <atspi/atspi.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScopedEnv.h"
#include "tests/support/SoundServer.h"
#include "tests/support/Spawn.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kCell = 25;
constexpr int kColumns = 20;
constexpr int kRows = 12;
// The board's top-left block in client pixels, and the client area's size.
constexpr int kBoardLeft = 26;
constexpr int kBoardTop = 342 - kRows * kCell;
constexpr int kClientWidth = 560;
constexpr int kClientHeight = 396;
constexpr int kFill[4][3] = {{255, 150, 150}, {100, 255, 255}, {255, 255, 100}, {100, 255, 100}};

QRgb Fill(int colour) { return qRgb(kFill[colour][0], kFill[colour][1], kFill[colour][2]); }
QRgb Outline(int colour) {
  return qRgb(kFill[colour][0] - 10, kFill[colour][1] - 10, kFill[colour][2] - 10);
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A child process that is ended, and reaped, when the object goes: no test leaves one behind.
class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() { Stop(); }

  // Output goes to log. passFd, if given, becomes descriptor 3 of the child.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const fs::path& log, int passFd = -1) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) return false;
    pid_ = support::Spawn(argv, env, out, passFd);
    close(out);
    return pid_ > 0;
  }

  bool Running() { return pid_ > 0 && !Reap(false); }

  // The wait status once the child has ended within timeout.
  std::optional<int> WaitExit(Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (pid_ > 0) {
      if (Reap(false)) return status_;
      if (Clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(10ms);
    }
    return status_;
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!WaitExit(5s)) {
      kill(pid_, SIGKILL);
      Reap(true);
    }
  }

 private:
  bool Reap(bool block) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r != pid_) return false;
    status_ = status;
    pid_ = -1;
    return true;
  }

  pid_t pid_ = -1;
  std::optional<int> status_;
};

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

std::string VariableName(const std::string& var) { return var.substr(0, var.find('=')); }

// The process's environment with these variables set or replaced; of settings that name the
// same variable, the last counts.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  auto overridden = [&](const std::string& var, std::size_t from) {
    const std::string name = VariableName(var);
    for (std::size_t i = from; i < settings.size(); ++i) {
      if (VariableName(settings[i]) == name) return true;
    }
    return false;
  };
  for (char** e = environ; *e; ++e) {
    // Another display server must not be picked instead of ours, and the player's data folder
    // is the test's home folder's.
    const std::string name = VariableName(*e);
    if (name == "WAYLAND_DISPLAY" || name == "XAUTHORITY" || name == "XDG_DATA_HOME") continue;
    if (!overridden(*e, 0)) env.emplace_back(*e);
  }
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (!overridden(settings[i], i + 1)) env.push_back(settings[i]);
  }
  return env;
}

// A viewable top-level window and where its client area lies on the screen.
struct WindowInfo {
  xcb_window_t id = XCB_NONE;
  int x = 0, y = 0, width = 0, height = 0;
};

// One client connection to our X server, for finding the game's window and talking to it as
// the player's input would.
class XConnection {
 public:
  explicit XConnection(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
    if (!xcb_connection_has_error(c_)) screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  }
  ~XConnection() { xcb_disconnect(c_); }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  bool ok() const { return screen_ != nullptr; }

  std::optional<WindowInfo> FindViewable(const std::string& title) {
    auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, screen_->root), nullptr);
    if (!tree) return std::nullopt;
    std::optional<WindowInfo> found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
      if (Viewable(children[i]) && Name(children[i]) == title) found = Geometry(children[i]);
    }
    free(tree);
    return found;
  }

  // A key press and its release, sent to the window as a keyboard would send them; a keysym
  // on the shifted level of its key is sent with Shift held.
  bool PressKey(xcb_window_t window, std::uint32_t keysym) {
    const std::optional<KeyCode> code = KeycodeOf(keysym);
    if (!code) return false;
    for (std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
      xcb_key_press_event_t e{};
      e.response_type = type;
      e.detail = code->code;
      e.time = XCB_CURRENT_TIME;
      e.root = screen_->root;
      e.event = window;
      e.child = XCB_NONE;
      e.state = code->shifted ? XCB_MOD_MASK_SHIFT : 0;
      e.same_screen = 1;
      xcb_send_event(c_, 0, window,
                     type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                     reinterpret_cast<const char*>(&e));
    }
    return xcb_flush(c_) > 0;
  }

  // A press of the left button at (x, y) of the window's client area and its release.
  bool Click(const WindowInfo& window, int x, int y) {
    for (std::uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
      xcb_button_press_event_t e{};
      e.response_type = type;
      e.detail = 1;
      e.time = XCB_CURRENT_TIME;
      e.root = screen_->root;
      e.event = window.id;
      e.child = XCB_NONE;
      e.root_x = static_cast<std::int16_t>(window.x + x);
      e.root_y = static_cast<std::int16_t>(window.y + y);
      e.event_x = static_cast<std::int16_t>(x);
      e.event_y = static_cast<std::int16_t>(y);
      e.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
      e.same_screen = 1;
      xcb_send_event(
          c_, 0, window.id,
          type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
          reinterpret_cast<const char*>(&e));
    }
    return xcb_flush(c_) > 0;
  }

  // Whether window has the input focus within timeout.
  bool WaitForFocus(xcb_window_t window, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      auto* r = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
      const bool focused = r && r->focus == window;
      free(r);
      if (focused) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // A click of the left button at a screen position, through the XTest extension: the server
  // sees it as the mouse.
  bool Click(int x, int y) {
    // Apart in time, as a hand moves and clicks: the toolkit sees the pointer arrive first.
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen_->root,
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    if (xcb_flush(c_) <= 0) return false;
    std::this_thread::sleep_for(50ms);
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (xcb_flush(c_) <= 0) return false;
    std::this_thread::sleep_for(30ms);
    xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    return xcb_flush(c_) > 0;
  }

  // The pointer moved to a screen position, through XTest.
  bool MovePointer(int x, int y) {
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen_->root,
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    return xcb_flush(c_) > 0;
  }

  // A key typed on the keyboard, to whichever window has the focus; a keysym on the shifted
  // level of its key is typed with Shift held.
  bool TypeKey(std::uint32_t keysym) {
    const std::optional<KeyCode> key = KeycodeOf(keysym);
    const std::optional<KeyCode> shift = KeycodeOf(0xFFE1);  // Shift_L
    if (!key || (key->shifted && !shift)) return false;
    std::vector<std::pair<std::uint8_t, xcb_keycode_t>> strokes = {{XCB_KEY_PRESS, key->code},
                                                                   {XCB_KEY_RELEASE, key->code}};
    if (key->shifted) {
      strokes.insert(strokes.begin(), {XCB_KEY_PRESS, shift->code});
      strokes.push_back({XCB_KEY_RELEASE, shift->code});
    }
    for (const auto& [type, code] : strokes) {
      xcb_test_fake_input(c_, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
      if (xcb_flush(c_) <= 0) return false;
      std::this_thread::sleep_for(30ms);
    }
    return true;
  }

  // Every viewable top-level window except except: popups have no title, so they are found
  // this way.
  std::vector<WindowInfo> ViewableExcept(xcb_window_t except) {
    std::vector<WindowInfo> found;
    auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, screen_->root), nullptr);
    if (!tree) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      if (children[i] == except || !Viewable(children[i])) continue;
      if (auto g = Geometry(children[i]); g && g->width > 8 && g->height > 8) found.push_back(*g);
    }
    free(tree);
    return found;
  }

  // What a window manager sends when the close box is clicked.
  bool AskToClose(xcb_window_t window) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = Atom("WM_PROTOCOLS");
    e.data.data32[0] = Atom("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    if (e.type == XCB_NONE || e.data.data32[0] == XCB_NONE) return false;
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    return xcb_flush(c_) > 0;
  }

 private:
  bool Viewable(xcb_window_t w) {
    auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return viewable;
  }

  // The title in UTF-8: _NET_WM_NAME where the window has one, else WM_NAME.
  std::string Name(xcb_window_t w) {
    const xcb_atom_t utf8 = Atom("_NET_WM_NAME");
    std::string name = utf8 == XCB_NONE ? std::string() : Property(w, utf8);
    return name.empty() ? Property(w, XCB_ATOM_WM_NAME) : name;
  }

  std::string Property(xcb_window_t w, xcb_atom_t property) {
    const auto cookie = xcb_get_property(c_, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    auto* p = xcb_get_property_reply(c_, cookie, nullptr);
    std::string name;
    if (p) {
      name.assign(static_cast<const char*>(xcb_get_property_value(p)),
                  static_cast<std::size_t>(xcb_get_property_value_length(p)));
    }
    free(p);
    return name;
  }

  std::optional<WindowInfo> Geometry(xcb_window_t w) {
    auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    auto* t = xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, w, screen_->root, 0, 0), nullptr);
    std::optional<WindowInfo> info;
    if (g && t) info = WindowInfo{w, t->dst_x, t->dst_y, g->width, g->height};
    free(g);
    free(t);
    return info;
  }

  xcb_atom_t Atom(const char* name) {
    auto* r = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : XCB_NONE;
    free(r);
    return atom;
  }

  struct KeyCode {
    xcb_keycode_t code;
    bool shifted;
  };

  std::optional<KeyCode> KeycodeOf(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* m = xcb_get_keyboard_mapping_reply(
        c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr);
    std::optional<KeyCode> code;
    if (m) {
      const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(m);
      const int perCode = m->keysyms_per_keycode;
      // The unshifted and shifted levels of the first group.
      for (int level = 0; level < std::min(perCode, 2) && !code; ++level) {
        for (int k = 0; k < count && !code; ++k) {
          if (syms[k * perCode + level] == keysym)
            code = KeyCode{static_cast<xcb_keycode_t>(setup->min_keycode + k), level == 1};
        }
      }
    }
    free(m);
    return code;
  }

  xcb_connection_t* c_;
  xcb_screen_t* screen_ = nullptr;
};

// A block: a 25 x 25 square whose one-pixel ring is in a colour's outline and whose inside
// is in its fill.
bool IsBlock(const QImage& img, int left, int top, int colour) {
  const QRgb ring = Outline(colour);
  const QRgb inside = Fill(colour);
  for (int y = top; y < top + kCell; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = left; x < left + kCell; ++x) {
      const bool onRing = x == left || y == top || x == left + kCell - 1 || y == top + kCell - 1;
      if ((line[x] & 0xFFFFFF) != ((onRing ? ring : inside) & 0xFFFFFF)) return false;
    }
  }
  return true;
}

struct Block {
  int x, y, colour;
};

std::vector<Block> FindBlocks(const QImage& source) {
  const QImage img = source.convertToFormat(QImage::Format_RGB32);
  std::vector<Block> blocks;
  for (int y = 0; y + kCell <= img.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x + kCell <= img.width(); ++x) {
      for (int colour = 0; colour < 4; ++colour) {
        if ((line[x] & 0xFFFFFF) == (Outline(colour) & 0xFFFFFF) && IsBlock(img, x, y, colour)) {
          blocks.push_back({x, y, colour});
        }
      }
    }
  }
  return blocks;
}

// The colours of the cells by column and row, row 0 at the bottom; -1 for an empty cell.
using Cells = std::array<std::array<int, kRows>, kColumns>;

struct Board {
  int left = 0, top = 0;  // screen pixels of the top-left block
  std::array<int, 4> perColour{};
  Cells cells{};
};

// The blocks must be exactly the 20 x 12 cells of one grid of 25-pixel pitch.
std::optional<Board> FindBoard(const std::vector<Block>& blocks, std::string* why) {
  if (blocks.size() != static_cast<std::size_t>(kColumns * kRows)) {
    *why = std::to_string(blocks.size()) + " blocks found";
    return std::nullopt;
  }
  Board board{blocks[0].x, blocks[0].y, {}};
  for (const Block& b : blocks) {
    board.left = std::min(board.left, b.x);
    board.top = std::min(board.top, b.y);
  }
  std::set<std::pair<int, int>> cells;
  for (const Block& b : blocks) {
    const int dx = b.x - board.left, dy = b.y - board.top;
    if (dx % kCell || dy % kCell || dx / kCell >= kColumns || dy / kCell >= kRows) {
      *why = "block at " + std::to_string(b.x) + "," + std::to_string(b.y) + " is off the grid";
      return std::nullopt;
    }
    cells.insert({dx / kCell, dy / kCell});
    ++board.perColour[static_cast<std::size_t>(b.colour)];
    board.cells[static_cast<std::size_t>(dx / kCell)]
               [static_cast<std::size_t>(kRows - 1 - dy / kCell)] = b.colour;
  }
  if (cells.size() != blocks.size()) {
    *why = "blocks overlap";
    return std::nullopt;
  }
  return board;
}

// A game that clicks the bottom-left block until the board is empty: once blocks have
// fallen and empty columns closed up, a block stands there as long as any is left. The
// turn's rules as the player sees them: the group of the clicked block goes, four or more
// blocks score the square of their number.
struct Plan {
  int clicks = 0;
  int score = 0;
};

Plan PlanBottomLeftClicks(Cells cells) {
  Plan plan;
  while (cells[0][0] >= 0) {
    const int colour = cells[0][0];
    int removed = 0;
    std::vector<std::pair<int, int>> todo{{0, 0}};
    while (!todo.empty()) {
      const auto [c, r] = todo.back();
      todo.pop_back();
      if (c < 0 || r < 0 || c >= kColumns || r >= kRows) continue;
      int& cell = cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
      if (cell != colour) continue;
      cell = -1;
      ++removed;
      todo.insert(todo.end(), {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}});
    }
    ++plan.clicks;
    if (removed > 3) plan.score += removed * removed;
    Cells settled;
    for (auto& column : settled) column.fill(-1);
    int to = 0;
    for (const auto& column : cells) {
      int row = 0;
      for (int cell : column) {
        if (cell >= 0)
          settled[static_cast<std::size_t>(to)][static_cast<std::size_t>(row++)] = cell;
      }
      if (row > 0) ++to;
    }
    cells = settled;
  }
  return plan;
}

class Smoke : public testing::Test {
 protected:
  void SetUp() override {
    const char* skip = std::getenv("QUELLMAR_SKIP_SMOKE");
    if (skip && std::string(skip) == "1") GTEST_SKIP() << "QUELLMAR_SKIP_SMOKE=1";
    ASSERT_FALSE(tmp_.path().empty()) << "cannot make a temporary folder";

    const std::optional<std::string> xvfb = support::FindProgram("Xvfb");
    ASSERT_TRUE(xvfb) << "Xvfb is not installed (apt-get install xvfb); "
                         "QUELLMAR_SKIP_SMOKE=1 skips this test";
    const std::optional<std::string> import = support::FindProgram("import");
    ASSERT_TRUE(import) << "ImageMagick's import is not installed (apt-get install imagemagick)";
    import_ = *import;

    StartXvfb(*xvfb);
    if (HasFatalFailure()) return;
    x_.emplace(display_);
    ASSERT_TRUE(x_->ok()) << "cannot connect to " << display_;
    BeforeGame();
    if (HasFatalFailure()) return;

    // The game reads ranking.txt beside itself: it runs from a folder holding only itself.
    // Installed, it lives in a folder of its own, where a player cannot write.
    fs::path command;
    if (const char* installed = std::getenv("QUELLMAR_SMOKE_INSTALLED"); installed && *installed) {
      command = installed;
      std::error_code error;
      gameDir_ = fs::canonical(command, error).parent_path();
      ASSERT_FALSE(error) << command << ": " << error.message();
      ASSERT_NE(access(gameDir_.c_str(), W_OK), 0)
          << "the game's folder is writable: run as a player, not as root";
      ranking_ = tmp_.path() / "home/.local/share/quellmar/ranking.txt";
    } else {
      gameDir_ = tmp_.path() / "game";
      fs::create_directories(gameDir_);
      const char* exe = std::getenv("QUELLMAR_SMOKE_EXE");
      fs::copy_file(exe && *exe ? exe : QUELLMAR_EXE, gameDir_ / "Quellmar");
      command = gameDir_ / "Quellmar";
      ranking_ = gameDir_ / "ranking.txt";
    }
    const fs::path runtime = tmp_.path() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(tmp_.path() / "home");
    // In a sanitizer build: Qt's D-Bus thread leaves a buffer of libdbus behind at exit. Not
    // ours, and nothing else is let off.
    const fs::path suppressions = tmp_.path() / "lsan.supp";
    std::ofstream out(suppressions);
    for (const char* library : notOurLeaks_) out << "leak:" << library << "\n";
    out.close();
    const char* lsan = std::getenv("LSAN_OPTIONS");
    const std::string lsanOptions = std::string(lsan && *lsan ? lsan : "") +
                                    (lsan && *lsan ? ":" : "") +
                                    "suppressions=" + suppressions.string();
    std::vector<std::string> settings = {
        "LSAN_OPTIONS=" + lsanOptions,
        "DISPLAY=" + display_,
        "QT_QPA_PLATFORM=xcb",
        "XDG_RUNTIME_DIR=" + runtime.string(),
        // Whatever the game, Qt or the sound client write for the user stays in here.
        "HOME=" + (tmp_.path() / "home").string(),
        "XDG_CONFIG_HOME=" + (tmp_.path() / "home/.config").string(),
        "XDG_CACHE_HOME=" + (tmp_.path() / "home/.cache").string(),
    };
    // The game's clicks never sound on the player's output. Its own runtime folder hides the
    // desktop's server; one that the environment names (as CI's) gets a null sink of ours,
    // which the game inherits through PULSE_SINK; without one, the game beeps into nothing.
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) {
      sink_.emplace();
      if (!sink_->Start().empty()) {
        sink_.reset();
        settings.push_back("PULSE_SERVER=unix:/nonexistent/quellmar-smoke");
      }
    }
    settings.insert(settings.end(), extraEnv_.begin(), extraEnv_.end());
    const std::vector<std::string> env = EnvironmentWith(settings);
    if (!InitialRanking().empty()) std::ofstream(ranking_, std::ios::binary) << InitialRanking();
    ASSERT_TRUE(game_.Start({command.string()}, env, tmp_.path() / "game.log"));
  }

  // The ranking.txt the game finds beside itself at start; none when empty. An installed game
  // starts with none: its player's data folder is made when the first score is kept.
  virtual std::string InitialRanking() const { return ""; }

  bool Installed() const { return ranking_.parent_path() != gameDir_; }

  // What a test needs besides the X server before the game starts; it may add to extraEnv_.
  virtual void BeforeGame() {}

  void StartXvfb(const std::string& xvfb) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    // -displayfd: the server takes the first free display and writes its number when it
    // accepts connections.
    const bool started =
        xvfb_.Start({xvfb, "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                    EnvironmentWith({}), tmp_.path() / "xvfb.log", fds[1]);
    close(fds[1]);
    std::string number;
    const auto deadline = Clock::now() + 60s;
    while (started && Clock::now() < deadline && number.find('\n') == std::string::npos) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[16];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start:\n"
                                                    << ReadText(tmp_.path() / "xvfb.log");
    display_ = ":" + number.substr(0, number.find('\n'));
  }

  std::string GameLog() { return ReadText(tmp_.path() / "game.log"); }

  std::optional<WindowInfo> WaitForWindow(const std::string& title = "Quellmar") {
    const auto deadline = Clock::now() + 90s;
    while (Clock::now() < deadline && game_.Running()) {
      if (auto w = x_->FindViewable(title)) return w;
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  bool Screenshot(const fs::path& png) {
    Process shot;
    const std::vector<std::string> env =
        EnvironmentWith({"DISPLAY=" + display_, "MAGICK_TEMPORARY_PATH=" + tmp_.path().string()});
    if (!shot.Start({import_, "-window", "root", png.string()}, env, tmp_.path() / "import.log")) {
      return false;
    }
    const std::optional<int> status = shot.WaitExit(90s);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  }

  // Screenshots until one shows the whole board (the window may be mapped before it is
  // painted), or the time is up. why says what the last one showed.
  std::optional<Board> WaitForBoard(fs::path* png, std::string* why) {
    const auto deadline = Clock::now() + 90s;
    for (int i = 0; Clock::now() < deadline && game_.Running(); ++i) {
      if (i > 0) std::this_thread::sleep_for(100ms);
      *png = tmp_.path() / ("screen-" + std::to_string(i) + ".png");
      if (!Screenshot(*png)) {
        *why = "import failed: " + ReadText(tmp_.path() / "import.log");
        continue;
      }
      QImage img;
      if (!img.load(QString::fromStdString(png->string()), "PNG")) {
        *why = "the screenshot cannot be read";
      } else if (img.size() != QSize(1024, 768)) {
        *why =
            "the screenshot is " + std::to_string(img.width()) + "x" + std::to_string(img.height());
      } else if (auto board = FindBoard(FindBlocks(img), why)) {
        return board;
      }
    }
    if (!game_.Running()) *why += " (the game has ended)";
    return std::nullopt;
  }

  // Screenshots until one satisfies done, or 60 s have passed.
  template <typename Done>
  std::optional<QImage> ScreenshotWhen(Done done, const std::string& name) {
    const auto deadline = Clock::now() + 60s;
    for (int i = 0; Clock::now() < deadline && game_.Running(); ++i) {
      if (i > 0) std::this_thread::sleep_for(100ms);
      const fs::path png = tmp_.path() / (name + "-" + std::to_string(i) + ".png");
      QImage img;
      if (Screenshot(png) && img.load(QString::fromStdString(png.string()), "PNG")) {
        img = img.convertToFormat(QImage::Format_RGB32);
        if (done(img)) return img;
      }
    }
    return std::nullopt;
  }

  // The game's window is up and shows the dealt board where the client area has it, below
  // the menu bar.
  void ExpectBoardOnScreen(WindowInfo* window, Board* shown = nullptr) {
    const std::optional<WindowInfo> w = WaitForWindow();
    ASSERT_TRUE(w) << "no window titled Quellmar was mapped\n" << GameLog();
    EXPECT_EQ(w->width, kClientWidth);
    const int bar = w->height - kClientHeight;
    EXPECT_GE(bar, 12) << "the window holds the menu bar above the client area";
    EXPECT_LE(bar, 40);
    *window = *w;

    fs::path png;
    std::string why;
    const std::optional<Board> board = WaitForBoard(&png, &why);
    if (const char* keep = std::getenv("QUELLMAR_SCREENSHOT"); keep && *keep && !png.empty()) {
      std::error_code error;
      fs::copy_file(png, keep, fs::copy_options::overwrite_existing, error);
      EXPECT_FALSE(error) << "cannot copy the screenshot to " << keep << ": " << error.message();
    }
    ASSERT_TRUE(board) << "no board of 20 x 12 blocks on the screen: " << why << "\n" << GameLog();
    EXPECT_EQ(board->left, w->x + kBoardLeft);
    EXPECT_EQ(board->top, w->y + bar + kBoardTop);
    for (int colour = 0; colour < 4; ++colour) {
      EXPECT_GT(board->perColour[static_cast<std::size_t>(colour)], 0) << "colour " << colour;
    }
    if (shown) *shown = *board;
  }

  // The game ends by itself with status 0 and has written nothing beside itself, or nothing but
  // the scores where it keeps them there.
  void ExpectCleanEnd(bool scoresBeside = false) {
    std::vector<std::string> files = {"Quellmar"};
    if (scoresBeside && !Installed()) files.push_back("ranking.txt");
    const std::optional<int> status = game_.WaitExit(60s);
    ASSERT_TRUE(status) << "the game did not end\n" << GameLog();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeStatus(*status) << "\n"
                                                                 << GameLog();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(gameDir_)) {
      left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, files);
  }

  // Declared so that they go in reverse: the game, the connection, the server, the folder.
  support::TempFolder tmp_{"quellmar-smoke"};
  std::vector<std::string> extraEnv_;                        // more of the game's environment
  std::vector<const char*> notOurLeaks_ = {"libdbus-1.so"};  // libraries whose leaks are let off
  std::optional<support::TestSink> sink_;  // where the game's clicks go, if a server runs
  Process xvfb_;
  std::string display_;
  std::optional<XConnection> x_;
  std::string import_;
  fs::path gameDir_;
  fs::path ranking_;  // where the game keeps its scores
  Process game_;
};

TEST_F(Smoke, ShowsTheDealtBoardAndEndsOnEsc) {
  WindowInfo window;
  ExpectBoardOnScreen(&window);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(x_->PressKey(window.id, 0xFF1B)) << "no keycode for Escape";
  ExpectCleanEnd();
}

// Level 1's table of the ranking.txt beside the game at start: rank, score and CP932 name.
struct Stored {
  int score;
  std::string name;
};
const std::vector<Stored> kStored = {
    {900, "\x82\xB3\x82\xAD\x82\xE7"},  // さくら
    {400, "\x82\xBD\x82\xEB\x82\xA4"},  // たろう
    {120, "no name"},
};

std::string LevelOneFile(const std::vector<Stored>& entries) {
  std::string bytes = "Level 1\r\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    bytes += std::to_string(i + 1) + "\t" + std::to_string(entries[i].score) + "\t" +
             entries[i].name + "\r\n";
  }
  return bytes + "Level 2\r\nLevel 3\r\n";
}

class SmokeEntry : public Smoke {
 protected:
  // Level 1's table at start.
  std::vector<Stored> Before() const { return Installed() ? std::vector<Stored>{} : kStored; }
  std::string InitialRanking() const override {
    return Before().empty() ? "" : LevelOneFile(Before());
  }

  // Once a board played for score is named "Hikari", the file holds the new entry in front
  // of the first lower score; a wait of up to 60 s for it to be saved.
  void ExpectSavedEntry(int score) {
    std::vector<Stored> after = Before();
    auto place = after.begin();
    while (place != after.end() && place->score >= score) ++place;
    after.insert(place, {score, "Hikari"});
    const std::string expected = LevelOneFile(after);
    const auto deadline = Clock::now() + 60s;
    while (Clock::now() < deadline && ReadText(ranking_) != expected)
      std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ReadText(ranking_), expected) << ranking_ << "\n" << GameLog();
    if (Installed()) {
      // The player's data folder is the player's alone.
      const fs::perms others = fs::perms::group_all | fs::perms::others_all;
      ASSERT_TRUE(fs::is_directory(ranking_.parent_path())) << ranking_.parent_path();
      EXPECT_EQ(fs::status(ranking_.parent_path()).permissions() & others, fs::perms::none)
          << ranking_.parent_path();
    }
  }
};

TEST_F(SmokeEntry, ABoardPlayedToTheEndTakesTheTypedNameIntoRankingTxt) {
  WindowInfo window;
  Board board;
  ExpectBoardOnScreen(&window, &board);
  if (HasFatalFailure()) return;
  const Plan plan = PlanBottomLeftClicks(board.cells);
  // Every other press 18 pixels aside, so that no two presses make a double click. The window
  // holds the menu bar above the client area.
  const int bar = window.height - kClientHeight;
  const int bottomRowY = bar + kBoardTop + (kRows - 1) * kCell + kCell / 2;
  for (int i = 0; i < plan.clicks; ++i) {
    ASSERT_TRUE(x_->Click(window, kBoardLeft + (i % 2 ? 21 : 3), bottomRowY));
  }

  const std::optional<WindowInfo> entry = WaitForWindow("ハイスコア");
  ASSERT_TRUE(entry) << "no entry dialog after " << plan.clicks << " clicks\n" << GameLog();
  // Centred on the game's window (as the layer reckons window frames, which Xvfb lacks).
  EXPECT_NEAR(entry->x + entry->width / 2, window.x + window.width / 2, 30);
  EXPECT_NEAR(entry->y + entry->height / 2, window.y + window.height / 2, 30);

  // The dialog stands over the emptied board once it has been painted in the dialog's grey.
  const auto dialogPainted = [&](const QImage& img) {
    return img.pixel(entry->x + 4, entry->y + 4) == img.pixel(window.x + 4, window.y + 4) &&
           img.pixel(entry->x + 4, entry->y + 4) != img.pixel(0, 0);
  };
  std::optional<QImage> shown = ScreenshotWhen(dialogPainted, "entry");
  ASSERT_TRUE(shown) << "the entry dialog was never painted\n" << GameLog();
  EXPECT_TRUE(FindBlocks(*shown).empty()) << "blocks are left on the board";

  // Without a window manager nothing activates the dialog: the player clicks into the name
  // box (24, 31 to 120, 45 in dialog units) and types.
  const QRect box(entry->x + 36, entry->y + 47, 144, 20);
  ASSERT_TRUE(x_->Click(*entry, 100, 56));
  ASSERT_TRUE(x_->WaitForFocus(entry->id, 60s)) << "the click did not activate the dialog";
  for (char c : std::string("Hikari"))
    ASSERT_TRUE(x_->PressKey(entry->id, static_cast<unsigned char>(c)));
  // More pixels change than a blinking cursor covers.
  const auto typed = [&](const QImage& img) {
    int changed = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x)
        changed += img.pixel(x, y) != shown->pixel(x, y);
    }
    return changed > 60;
  };
  const std::optional<QImage> named = ScreenshotWhen(typed, "named");
  ASSERT_TRUE(named) << "the typed name never showed\n" << GameLog();
  if (const char* keep = std::getenv("QUELLMAR_ENTRY_SCREENSHOT"); keep && *keep) {
    EXPECT_TRUE(named->save(QString::fromUtf8(keep), "PNG")) << "cannot save " << keep;
  }
  ASSERT_TRUE(x_->PressKey(entry->id, 0xFF0D)) << "no keycode for Return";
  ExpectSavedEntry(plan.score);

  // The next board comes once the dialog has closed.
  fs::path png;
  std::string why;
  EXPECT_TRUE(WaitForBoard(&png, &why)) << "no new board: " << why << "\n" << GameLog();
  EXPECT_FALSE(x_->FindViewable("ハイスコア"));
  ASSERT_TRUE(x_->PressKey(window.id, 0xFF1B)) << "no keycode for Escape";
  ExpectCleanEnd(true);
}

TEST_F(Smoke, EndsWhenTheWindowIsAskedToClose) {
  WindowInfo window;
  ExpectBoardOnScreen(&window);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(x_->AskToClose(window.id));
  ExpectCleanEnd();
}

// Stretches of inked pixels (text) in area of img, along x (columns) or along y (rows), in
// the image's pixels; gaps up to maxGap pixels stay inside a stretch.
std::vector<std::pair<int, int>> InkRuns(const QImage& img, const QRect& area, bool alongX,
                                         int maxGap) {
  auto inked = [&](int x, int y) { return qGray(img.pixel(x, y)) < 110; };
  std::vector<std::pair<int, int>> runs;
  const int from = alongX ? area.left() : area.top();
  const int to = alongX ? area.right() : area.bottom();
  int gap = maxGap + 1;
  for (int i = from; i <= to; ++i) {
    bool any = false;
    const int across0 = alongX ? area.top() : area.left();
    const int across1 = alongX ? area.bottom() : area.right();
    for (int j = across0; j <= across1 && !any; ++j) any = alongX ? inked(i, j) : inked(j, i);
    if (any) {
      if (gap > maxGap) runs.push_back({i, i});
      runs.back().second = i;
      gap = 0;
    } else {
      ++gap;
    }
  }
  return runs;
}

int Centre(const std::pair<int, int>& run) { return (run.first + run.second) / 2; }

QRect RectOf(const WindowInfo& w) { return QRect(w.x, w.y, w.width, w.height); }

std::string Describe(const std::vector<WindowInfo>& windows) {
  std::string text = std::to_string(windows.size()) + " other windows";
  for (const WindowInfo& w : windows) {
    text += " " + std::to_string(w.width) + "x" + std::to_string(w.height) + "+" +
            std::to_string(w.x) + "+" + std::to_string(w.y);
  }
  return text;
}

// The player's way through every menu and dialog, from the menu bar.
class SmokeMenus : public Smoke {
 protected:
  QImage Shot(const std::string& name) {
    QImage img;
    const fs::path png = tmp_.path() / (name + ".png");
    if (Screenshot(png)) img.load(QString::fromStdString(png.string()), "PNG");
    return img.convertToFormat(QImage::Format_RGB32);
  }

  // A screenshot once the screen has settled: two in a row alike, within 30 s.
  QImage SettledShot(const std::string& name) {
    QImage last = Shot(name);
    const auto deadline = Clock::now() + 30s;
    while (Clock::now() < deadline) {
      std::this_thread::sleep_for(100ms);
      QImage next = Shot(name);
      if (!next.isNull() && next == last) return next;
      last = next;
    }
    return last;
  }

  // Saved for the README when QUELLMAR_SCREENSHOT_DIR names a folder: area with a margin.
  void Keep(const QImage& img, QRect area, const std::string& name) {
    const char* dir = std::getenv("QUELLMAR_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    area = area.adjusted(-8, -8, 8, 8).intersected(img.rect());
    const std::string path = (fs::path(dir) / (name + ".png")).string();
    EXPECT_TRUE(img.copy(area).save(QString::fromStdString(path), "PNG")) << path;
  }

  template <typename Found>
  auto WaitFor(Found found) -> decltype(found()) {
    const auto deadline = Clock::now() + 60s;
    for (;;) {
      if (auto f = found()) return f;
      if (Clock::now() > deadline || !game_.Running()) return {};
      std::this_thread::sleep_for(30ms);
    }
  }

  std::optional<WindowInfo> WaitForPopup() {
    return WaitFor([&]() -> std::optional<WindowInfo> {
      std::vector<WindowInfo> others = x_->ViewableExcept(main_.id);
      if (others.size() == 1) return others[0];
      return std::nullopt;
    });
  }

  bool WaitUntilOnlyTheMainWindow() {
    return WaitFor([&] { return x_->ViewableExcept(main_.id).empty(); });
  }

  // Opens popup p of the menu bar with a click on its title; the popup's window and the
  // screen with it open.
  std::optional<WindowInfo> OpenPopup(std::size_t p, QImage* shown, const std::string& name) {
    if (p >= titles_.size()) return std::nullopt;
    if (!x_->Click(Centre(titles_[p]), main_.y + bar_ / 2)) return std::nullopt;
    std::optional<WindowInfo> popup = WaitForPopup();
    if (popup) *shown = SettledShot(name);
    return popup;
  }

  // The rows of text in a popup, top to bottom, in screen pixels.
  static std::vector<std::pair<int, int>> Rows(const QImage& img, const WindowInfo& popup) {
    return InkRuns(img, RectOf(popup).adjusted(2, 2, -2, -2), false, 3);
  }

  void ExpectMainWindowUp() { EXPECT_TRUE(x_->FindViewable("Quellmar")) << GameLog(); }

  WindowInfo main_;
  int bar_ = 0;
  std::vector<std::pair<int, int>> titles_;
};

TEST_F(SmokeMenus, OpensEveryMenuAndDialogFromTheMenuBarAndExitsFromIt) {
  ExpectBoardOnScreen(&main_);
  if (HasFatalFailure()) return;
  bar_ = main_.height - kClientHeight;
  const QImage start = SettledShot("start");
  titles_ = InkRuns(start, QRect(main_.x, main_.y, main_.width, bar_), true, 7);
  ASSERT_EQ(titles_.size(), 3u) << "the menu bar shows three titles";
  const QRect window = RectOf(main_);
  Keep(start, window, "screenshot");

  // ファイル: its items, then closed again.
  QImage img;
  std::optional<WindowInfo> popup = OpenPopup(0, &img, "file");
  ASSERT_TRUE(popup) << "the file popup did not open: " << Describe(x_->ViewableExcept(main_.id))
                     << " title at " << titles_[0].first << "-" << titles_[0].second << "\n"
                     << GameLog();
  EXPECT_GE(Rows(img, *popup).size(), 2u);
  Keep(img, window.united(RectOf(*popup)), "menu-file");
  ASSERT_TRUE(x_->TypeKey(0xFF1B));
  ASSERT_TRUE(WaitUntilOnlyTheMainWindow());

  // レベル: level 3 chosen, and its check mark when the popup opens again.
  popup = OpenPopup(1, &img, "level");
  ASSERT_TRUE(popup) << "the level popup did not open\n" << GameLog();
  std::vector<std::pair<int, int>> rows = Rows(img, *popup);
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_TRUE(x_->Click(popup->x + popup->width / 2, Centre(rows[2])));
  ASSERT_TRUE(WaitUntilOnlyTheMainWindow());
  popup = OpenPopup(1, &img, "level-again");
  ASSERT_TRUE(popup);
  rows = Rows(img, *popup);
  ASSERT_EQ(rows.size(), 3u);
  // The mark stands left of the text, on the third row only.
  const auto text = InkRuns(
      img, QRect(popup->x + 2, rows[0].first, popup->width - 4, rows[0].second - rows[0].first + 1),
      true, 7);
  ASSERT_FALSE(text.empty());
  const int markRight = text.front().first - 2;
  for (std::size_t r = 0; r < 3; ++r) {
    const QRect mark(popup->x + 2, rows[r].first, markRight - popup->x - 2,
                     rows[r].second - rows[r].first + 1);
    EXPECT_EQ(!InkRuns(img, mark, true, 0).empty(), r == 2) << "row " << r;
  }
  Keep(img, window.united(RectOf(*popup)), "menu-level");
  ASSERT_TRUE(x_->TypeKey(0xFF1B));
  ASSERT_TRUE(WaitUntilOnlyTheMainWindow());

  // ファイル, ハイスコア...: the table of the level now played, to be looked at only.
  popup = OpenPopup(0, &img, "file-high-score");
  ASSERT_TRUE(popup);
  rows = Rows(img, *popup);
  ASSERT_GE(rows.size(), 3u);
  ASSERT_TRUE(x_->Click(popup->x + popup->width / 2, Centre(rows[1])));
  ASSERT_TRUE(WaitFor([&] { return x_->FindViewable("ハイスコア"); })) << "no high-score view\n"
                                                                       << GameLog();
  Keep(SettledShot("high-score"), window, "high-score");
  ASSERT_TRUE(x_->TypeKey(0xFF1B));
  ASSERT_TRUE(WaitUntilOnlyTheMainWindow()) << "Esc did not close the high-score view";

  // ヘルプ: the help dialog on both pages, then the about box.
  popup = OpenPopup(2, &img, "help-menu");
  ASSERT_TRUE(popup) << "the help popup did not open\n" << GameLog();
  rows = Rows(img, *popup);
  ASSERT_EQ(rows.size(), 2u);
  Keep(img, window.united(RectOf(*popup)), "menu-help");
  ASSERT_TRUE(x_->Click(popup->x + popup->width / 2, Centre(rows[0])));
  std::optional<WindowInfo> help = WaitFor([&] { return x_->FindViewable("遊び方HELP"); });
  ASSERT_TRUE(help) << "no help dialog\n" << GameLog();
  const QImage rules = SettledShot("help-rules");
  Keep(rules, window, "help-rules");
  // The radio button 操作 and the OK button, where the template puts them.
  ASSERT_TRUE(x_->Click(help->x + 135, help->y + 31));
  const QRect box(help->x + 20, help->y + 57, 296, 118);
  const std::optional<QImage> operation = WaitFor([&]() -> std::optional<QImage> {
    QImage shot = SettledShot("help-operation");
    if (shot.copy(box) == rules.copy(box)) return std::nullopt;
    return shot;
  });
  ASSERT_TRUE(operation) << "the page did not change";
  Keep(*operation, window, "help-operation");
  ASSERT_TRUE(x_->Click(help->x + 172, help->y + 202));
  ASSERT_TRUE(WaitUntilOnlyTheMainWindow()) << "OK did not close the help dialog";

  popup = OpenPopup(2, &img, "help-menu-again");
  ASSERT_TRUE(popup);
  rows = Rows(img, *popup);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_TRUE(x_->Click(popup->x + popup->width / 2, Centre(rows[1])));
  ASSERT_TRUE(WaitFor([&] { return x_->FindViewable("バージョン情報 Quellmar"); }))
      << "no about box\n"
      << GameLog();
  Keep(SettledShot("about"), window, "about");
  ASSERT_TRUE(x_->TypeKey(0xFF0D));
  ASSERT_TRUE(WaitUntilOnlyTheMainWindow()) << "Enter did not close the about box";
  ExpectMainWindowUp();

  // ファイル, QuellMarの終了: the last row.
  popup = OpenPopup(0, &img, "file-again");
  ASSERT_TRUE(popup);
  rows = Rows(img, *popup);
  ASSERT_GE(rows.size(), 2u);
  ASSERT_TRUE(x_->Click(popup->x + popup->width / 2, Centre(rows.back())));
  ExpectCleanEnd();
}

// A GLib object held for one scope.
struct GUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
using Accessible = std::unique_ptr<AtspiAccessible, GUnref>;

std::string NameOf(AtspiAccessible* a) {
  gchar* name = atspi_accessible_get_name(a, nullptr);
  std::string text = name ? name : "";
  g_free(name);
  return text;
}

std::string DescriptionOf(AtspiAccessible* a) {
  atspi_accessible_clear_cache(a);
  gchar* text = atspi_accessible_get_description(a, nullptr);
  std::string description = text ? text : "";
  g_free(text);
  return description;
}

// The first accessible below root (depth first, within a few levels) of that role and name.
Accessible FindAccessible(AtspiAccessible* root, AtspiRole role, const std::string& name,
                          int depth = 8) {
  const int n = atspi_accessible_get_child_count(root, nullptr);
  for (int i = 0; i < n && i < 64; ++i) {
    Accessible child(atspi_accessible_get_child_at_index(root, i, nullptr));
    if (!child) continue;
    if (atspi_accessible_get_role(child.get(), nullptr) == role && NameOf(child.get()) == name) {
      return child;
    }
    if (depth > 0) {
      if (Accessible found = FindAccessible(child.get(), role, name, depth - 1)) return found;
    }
  }
  return nullptr;
}

// Runs the accessible's action of that name, as a screen reader does for its user.
bool DoAction(AtspiAccessible* a, const std::string& action) {
  AtspiAction* actions = atspi_accessible_get_action_iface(a);
  if (!actions) return false;
  bool done = false;
  const int n = atspi_action_get_n_actions(actions, nullptr);
  for (int i = 0; i < n && !done; ++i) {
    gchar* name = atspi_action_get_action_name(actions, i, nullptr);
    if (name && action == name) done = atspi_action_do_action(actions, i, nullptr);
    g_free(name);
  }
  g_object_unref(actions);
  return done;
}

// The game with the accessibility bus of a session bus of the test's own, as a desktop with a
// screen reader gives it.
class SmokeAccessibility : public Smoke {
 protected:
  void BeforeGame() override {
    const std::optional<std::string> dbus = support::FindProgram("dbus-daemon");
    ASSERT_TRUE(dbus) << "dbus-daemon is not installed (apt-get install dbus-daemon)";
    ASSERT_TRUE(fs::exists("/usr/share/dbus-1/services/org.a11y.Bus.service"))
        << "at-spi2-core is not installed (apt-get install at-spi2-core)";
    // The accessibility bus and its registry are started by the session bus on demand; their
    // sockets go into a runtime folder of ours.
    runtime_ = tmp_.path() / "a11y";
    fs::create_directories(runtime_ / "home");
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const bool started =
        dbus_.Start({*dbus, "--session", "--nofork",
                     "--address=unix:path=" + (runtime_ / "bus").string(), "--print-address=3"},
                    EnvironmentWith({"XDG_RUNTIME_DIR=" + runtime_.string(),
                                     "HOME=" + (runtime_ / "home").string(), "DISPLAY=" + display_,
                                     "AT_SPI_BUS_ADDRESS="}),
                    tmp_.path() / "dbus.log", fds[1]);
    close(fds[1]);
    std::string address;
    const auto deadline = Clock::now() + 60s;
    while (started && Clock::now() < deadline && address.find('\n') == std::string::npos) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      address.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    ASSERT_NE(address.find('\n'), std::string::npos) << "no session bus:\n"
                                                     << ReadText(tmp_.path() / "dbus.log");
    address_ = address.substr(0, address.find('\n'));
    extraEnv_ = {"DBUS_SESSION_BUS_ADDRESS=" + address_,
                 "AT_SPI_BUS_ADDRESS=", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"};
  }

  void TearDown() override {
    game_.Stop();
    dbus_.Stop();
    // The accessibility bus and the registry leave with the session bus.
    const auto deadline = Clock::now() + 60s;
    std::vector<int> left;
    do {
      left = ProcessesUsing(runtime_.string());
      if (!left.empty()) std::this_thread::sleep_for(50ms);
    } while (!left.empty() && Clock::now() < deadline);
    EXPECT_TRUE(left.empty()) << left.size() << " processes of the accessibility bus are left";
    for (int pid : left) kill(pid, SIGKILL);
  }

  // Processes of ours whose environment names folder: those that the session bus started.
  static std::vector<int> ProcessesUsing(const std::string& folder) {
    std::vector<int> pids;
    if (folder.empty()) return pids;
    const std::string mark = "XDG_RUNTIME_DIR=" + folder;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string environ = ReadText(entry.path() / "environ");
      std::size_t at = 0;
      for (std::size_t end; (end = environ.find('\0', at)) != std::string::npos; at = end + 1) {
        if (environ.compare(at, end - at, mark) == 0) {
          pids.push_back(std::stoi(name));
          break;
        }
      }
    }
    return pids;
  }

  // The game's application on the accessibility bus, once it has registered.
  Accessible WaitForApplication() {
    Accessible desktop(atspi_get_desktop(0));
    const auto deadline = Clock::now() + 60s;
    while (desktop && Clock::now() < deadline && game_.Running()) {
      const int n = atspi_accessible_get_child_count(desktop.get(), nullptr);
      for (int i = 0; i < n; ++i) {
        Accessible app(atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
        if (app && NameOf(app.get()) == "Quellmar") return app;
      }
      std::this_thread::sleep_for(100ms);
    }
    return nullptr;
  }

  // Polls until check holds, for up to a minute.
  template <typename Check>
  bool Eventually(Check check) {
    const auto deadline = Clock::now() + 60s;
    while (!check()) {
      if (Clock::now() > deadline || !game_.Running()) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  Process dbus_;
  fs::path runtime_;
  std::string address_;
};

TEST_F(SmokeAccessibility, AScreenReaderFindsEveryItemAndItsActionsDoWhatClicksDo) {
  WindowInfo window;
  ExpectBoardOnScreen(&window);
  if (HasFatalFailure()) return;
  // This process reads the game as a screen reader would, on the test's own buses.
  support::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address_);
  support::ScopedEnv noAddress("AT_SPI_BUS_ADDRESS", nullptr);
  support::ScopedEnv noDisplay("DISPLAY", nullptr);
  ASSERT_EQ(atspi_init(), 0) << "AT-SPI was started twice in this process";
  struct Exit {
    ~Exit() { atspi_exit(); }
  } exit;

  Accessible app = WaitForApplication();
  ASSERT_TRUE(app) << "the game did not appear on the accessibility bus\n" << GameLog();
  Accessible main = FindAccessible(app.get(), ATSPI_ROLE_DIALOG, "Quellmar", 0);
  ASSERT_TRUE(main);
  for (const char* title : {"ファイル", "レベル", "ヘルプ"}) {
    EXPECT_TRUE(FindAccessible(main.get(), ATSPI_ROLE_MENU_ITEM, title)) << title;
  }
  for (const char* item : {"新規", "ハイスコア...", "QuellMarの終了", "レベル　１", "レベル　２",
                           "レベル　３", "遊び方...", "Quellmarについて..."}) {
    EXPECT_TRUE(FindAccessible(main.get(), ATSPI_ROLE_MENU_ITEM, item)) << item;
  }
  EXPECT_TRUE(FindAccessible(main.get(), ATSPI_ROLE_PUSH_BUTTON, "終了"));
  Accessible board = FindAccessible(main.get(), ATSPI_ROLE_FILLER, "盤面");
  ASSERT_TRUE(board) << "the board has no accessible name";
  EXPECT_EQ(DescriptionOf(board.get()), "レベル 1、残り 240 ブロック");

  // A menu item chosen through its action runs its command.
  Accessible level2 = FindAccessible(main.get(), ATSPI_ROLE_MENU_ITEM, "レベル　２");
  ASSERT_TRUE(level2 && DoAction(level2.get(), "Press"));
  EXPECT_TRUE(Eventually([&] {
    return DescriptionOf(board.get()) == "レベル 2、残り 375 ブロック";
  })) << DescriptionOf(board.get());

  // The help dialog: the radio button's toggle action switches the page.
  Accessible howTo = FindAccessible(main.get(), ATSPI_ROLE_MENU_ITEM, "遊び方...");
  ASSERT_TRUE(howTo && DoAction(howTo.get(), "Press"));
  Accessible help;
  ASSERT_TRUE(Eventually([&] {
    help = FindAccessible(app.get(), ATSPI_ROLE_DIALOG, "遊び方HELP", 0);
    return help != nullptr;
  })) << "no help dialog";
  Accessible box = FindAccessible(help.get(), ATSPI_ROLE_TEXT, "遊び方HELP");
  ASSERT_TRUE(box) << "the page's box has no accessible name";
  auto boxText = [&] {
    AtspiText* text = atspi_accessible_get_text_iface(box.get());
    if (!text) return std::string();
    gchar* all = atspi_text_get_text(text, 0, -1, nullptr);
    std::string utf8 = all ? all : "";
    g_free(all);
    g_object_unref(text);
    return utf8;
  };
  EXPECT_EQ(boxText().rfind("・クエルマーは", 0), 0u) << boxText();
  Accessible operation = FindAccessible(help.get(), ATSPI_ROLE_RADIO_BUTTON, "操作");
  ASSERT_TRUE(operation && DoAction(operation.get(), "Toggle"));
  EXPECT_TRUE(Eventually([&] { return boxText().rfind("　[ファイル]-[新規]", 0) == 0; }))
      << boxText();
  EXPECT_TRUE(FindAccessible(help.get(), ATSPI_ROLE_RADIO_BUTTON, "ルール"));
  Accessible ok = FindAccessible(help.get(), ATSPI_ROLE_PUSH_BUTTON, "OK");
  ASSERT_TRUE(ok && DoAction(ok.get(), "Press"));
  EXPECT_TRUE(Eventually([&] { return !x_->FindViewable("遊び方HELP"); }));

  // And the game ends through its exit item.
  Accessible exitItem = FindAccessible(main.get(), ATSPI_ROLE_MENU_ITEM, "QuellMarの終了");
  ASSERT_TRUE(exitItem && DoAction(exitItem.get(), "Press"));
  ExpectCleanEnd();
}

// The game natively on Wayland: weston's X11 back end draws its screen (pixman, no GPU) into a
// window of the test's X server and takes the XTest pointer and keys there as its seat's
// Wayland input. Needs weston and qt6-wayland; without weston the test is skipped, unless
// QUELLMAR_REQUIRE_WAYLAND=1 makes that a failure.
class SmokeWayland : public SmokeEntry {
 protected:
  void BeforeGame() override {
    const std::optional<std::string> weston = support::FindProgram("weston");
    if (!weston) {
      const char* require = std::getenv("QUELLMAR_REQUIRE_WAYLAND");
      ASSERT_FALSE(require && std::string(require) == "1")
          << "weston is not installed (apt-get install weston qt6-wayland)";
      GTEST_SKIP() << "weston is not installed (apt-get install weston qt6-wayland)";
    }
    // The game's runtime folder: weston's socket lies there.
    const fs::path runtime = tmp_.path() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(tmp_.path() / "home");
    // No panel and no screen blanking: the game's windows on a plain background.
    const fs::path ini = tmp_.path() / "weston.ini";
    std::ofstream(ini) << "[core]\nidle-time=0\n[shell]\npanel-position=none\n"
                          "background-color=0xff204060\n";
    ASSERT_TRUE(
        weston_.Start({*weston, "--config=" + ini.string(), "--backend=x11-backend.so",
                       "--use-pixman", "--width=1000", "--height=740", "--socket=" + kSocket},
                      EnvironmentWith({"DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + runtime.string(),
                                       "HOME=" + (tmp_.path() / "home").string()}),
                      tmp_.path() / "weston.log"));
    const auto deadline = Clock::now() + 60s;
    while (Clock::now() < deadline && weston_.Running() &&
           !(fs::exists(runtime / kSocket) && x_->FindViewable("Weston Compositor - screen0")))
      std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(fs::exists(runtime / kSocket) && weston_.Running()) << "weston did not start\n"
                                                                    << WestonLog();
    // weston follows the pointer once it has entered its window (which may have been mapped
    // under it): from outside into the corner, off the board, where weston draws it.
    ASSERT_TRUE(x_->MovePointer(1015, 760));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(RestPointer());
    // WAYLAND_DEBUG: the game's log shows what it asks of the compositor.
    extraEnv_ = {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + kSocket, "WAYLAND_DEBUG=client"};
#ifdef __SANITIZE_ADDRESS__
    // Qt's Wayland client leaves its protocol objects and its keymap behind at exit, and so
    // does Mesa's software GL, which Qt's EGL integration loads and unloads again, so that the
    // leak cannot be told by its library. In the sanitizer build the game runs without that
    // integration (a name that no plugin has): it paints into shared memory alone, as it does
    // with the integration too.
    notOurLeaks_.insert(notOurLeaks_.end(),
                        {"libQt6WaylandClient.so", "libwayland-client.so", "libxkbcommon.so"});
    extraEnv_.push_back("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none");
#endif
  }

  void TearDown() override {
    game_.Stop();
    weston_.Stop();
  }

  std::string WestonLog() { return ReadText(tmp_.path() / "weston.log"); }

  // Into the bottom right corner of weston's screen (1000 x 740 in the X server's 1024 x 768),
  // where no block can lie.
  bool RestPointer() { return x_->MovePointer(990, 730); }

  // Where the game's log first shows text after position from, within 60 s; npos if never.
  std::size_t AwaitLog(const std::string& text, std::size_t from = 0) {
    const auto deadline = Clock::now() + 60s;
    for (;;) {
      const std::size_t at = GameLog().find(text, from);
      if (at != std::string::npos || Clock::now() > deadline || !game_.Running()) return at;
      std::this_thread::sleep_for(50ms);
    }
  }

  // Whether one of the game's surfaces gets the keyboard after position from of its log,
  // within 60 s: keys typed before that go nowhere.
  bool AwaitKeyboard(std::size_t from) {
    const auto deadline = Clock::now() + 60s;
    do {
      const std::string log = GameLog();
      for (std::size_t at = log.find("wl_keyboard@", from); at != std::string::npos;
           at = log.find("wl_keyboard@", at + 1)) {
        const std::size_t dot = log.find_first_not_of("0123456789", at + 12);
        if (log.compare(dot, 7, ".enter(") == 0) return true;
      }
      std::this_thread::sleep_for(50ms);
    } while (Clock::now() < deadline && game_.Running());
    return false;
  }

  static inline const std::string kSocket = "wayland-quellmar";
  Process weston_;
};

TEST_F(SmokeWayland, PlaysABoardToTheEntryNativelyUnderTheDesktopEntrysAppId) {
  fs::path png;
  std::string why;
  const std::optional<Board> board = WaitForBoard(&png, &why);
  ASSERT_TRUE(board) << "no board of 20 x 12 blocks on weston's screen: " << why << "\n"
                     << WestonLog() << GameLog();
  for (int colour = 0; colour < 4; ++colour)
    EXPECT_GT(board->perColour[static_cast<std::size_t>(colour)], 0) << "colour " << colour;
  // A dock finds the desktop entry, and its icon, by the window's app id.
  EXPECT_NE(GameLog().find("xdg_toplevel@"), std::string::npos) << "not a Wayland window";
  EXPECT_NE(GameLog().find("set_app_id(\"" QUELLMAR_APP_ID "\")"), std::string::npos);
  if (const char* keep = std::getenv("QUELLMAR_SCREENSHOT"); keep && *keep) {
    std::error_code error;
    fs::copy_file(png, keep, fs::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << "cannot copy the screenshot to " << keep << ": " << error.message();
  }
  // The menu bar right above the client area shows its three titles (in its lower 16 rows:
  // above it may lie the desktop, as dark as ink, where Qt draws no title bar).
  QImage shown(QString::fromStdString(png.string()), "PNG");
  shown = shown.convertToFormat(QImage::Format_RGB32);
  const QRect bar(board->left - kBoardLeft, board->top - kBoardTop - 16, kClientWidth, 16);
  EXPECT_EQ(InkRuns(shown, bar, true, 7).size(), 3u) << "the menu bar's titles";

  // Every other press 18 pixels aside, so that no two presses make a double click.
  const Plan plan = PlanBottomLeftClicks(board->cells);
  const int bottomRowY = board->top + (kRows - 1) * kCell + kCell / 2;
  for (int i = 0; i < plan.clicks; ++i)
    ASSERT_TRUE(x_->Click(board->left + (i % 2 ? 21 : 3), bottomRowY));
  const std::size_t entry = AwaitLog("set_title(\"ハイスコア\")");
  ASSERT_NE(entry, std::string::npos) << "no entry dialog after " << plan.clicks << " clicks\n"
                                      << GameLog();
  ASSERT_TRUE(RestPointer());
  const std::optional<QImage> emptied =
      ScreenshotWhen([&](const QImage& img) { return FindBlocks(img).empty(); }, "emptied");
  EXPECT_TRUE(emptied) << "blocks are left on the board";
  if (const char* keep = std::getenv("QUELLMAR_ENTRY_SCREENSHOT"); emptied && keep && *keep) {
    EXPECT_TRUE(emptied->save(QString::fromUtf8(keep), "PNG")) << "cannot save " << keep;
  }
  // The compositor gives the new dialog the keyboard.
  ASSERT_TRUE(AwaitKeyboard(entry)) << "the entry never had the keyboard\n" << GameLog();
  for (char c : std::string("Hikari")) ASSERT_TRUE(x_->TypeKey(static_cast<unsigned char>(c)));
  const std::size_t named = GameLog().size();
  ASSERT_TRUE(x_->TypeKey(0xFF0D));
  ExpectSavedEntry(plan.score);

  // The next board, and the game ends on Esc once its window has the keyboard back.
  ASSERT_TRUE(RestPointer());
  EXPECT_TRUE(WaitForBoard(&png, &why)) << "no new board: " << why << "\n" << GameLog();
  ASSERT_TRUE(AwaitKeyboard(named)) << "the game's window never had the keyboard back";
  ASSERT_TRUE(x_->TypeKey(0xFF1B));
  ExpectCleanEnd(true);
}

}  // namespace
