# shellcheck shell=bash
# The steps that CI and the stage scripts share, sourced (never run): running a command as an
# ordinary player, a folder that player may read, the test build's configuration, a PulseAudio
# server of our own, and Wine on an Xvfb of its own. Written for scripts that run with
# "set -euo pipefail".

ci_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
ci_sudo=()
[ "$(id -u)" -eq 0 ] || ci_sudo=(sudo)

# Wine turns file names into Unix bytes by the locale, and some tools print by it: in the C
# locale a folder named in Japanese cannot be made.
ci_utf8_locale() {
  [ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
}

# The player's user, made as a system user without a home folder when missing.
ci_ensure_user() {
  id -u "$1" >/dev/null 2>&1 ||
    "${ci_sudo[@]}" useradd --system --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin "$1"
}

# ci_as USER [NAME=value...] COMMAND [ARGS...]
# Runs a command as USER in an environment of nothing but HOME, USER, LOGNAME, PATH, LC_ALL (when
# set here) and the variables given before the command; as the caller's own user when that is
# USER. Root reaches any user through runuser, anyone else through sudo.
ci_as() {
  local user=$1
  shift
  local run=()
  if [ "$(id -un)" != "$user" ]; then
    ci_ensure_user "$user"
    run=("${ci_sudo[@]}" runuser -u "$user" --)
  fi
  local home
  home=$(getent passwd "$user" | cut -d: -f6)
  "${run[@]}" env -i HOME="$home" USER="$user" LOGNAME="$user" \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/games ${LC_ALL:+LC_ALL="$LC_ALL"} "$@"
}

# The unprivileged player of the stages: quellmar-player, or $QUELLMAR_PLAYER.
ci_player() { echo "${QUELLMAR_PLAYER:-quellmar-player}"; }
ci_as_player() { ci_as "$(ci_player)" "$@"; }

# ci_shared_dir NAME: prints a new folder /tmp/quellmar-NAME.XXXXXX that every user may read
# and enter (a mktemp folder is 0700), for programs and pages copied there for a player.
ci_shared_dir() {
  local dir
  dir=$(mktemp -d "/tmp/quellmar-$1.XXXXXX")
  chmod 755 "$dir"
  echo "$dir"
}

# ci_copy_sources DIR: copies into DIR what the repository would hold, committed or not, without
# what .gitignore leaves out (builds, node_modules), whatever other stages write meanwhile.
ci_copy_sources() {
  (cd "$ci_root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    xargs -0 cp --parents -P -t "$1")
}

# ci_copy_for USER DIR SOURCE...: copies files or folders into DIR, readable by everyone; with a
# USER, gives DIR with all of it to that user, who may then also write there (a build, a
# browser's profile, a Wine prefix).
ci_copy_for() {
  local user=$1 dir=$2
  shift 2
  [ $# -eq 0 ] || cp -R -- "$@" "$dir/"
  chmod -R a+rX "$dir"
  [ -z "$user" ] || [ "$(id -un)" = "$user" ] || "${ci_sudo[@]}" chown -R "$user:" "$dir"
}

# The compiler cache, where ccache is installed (scripts/deps.sh test installs it). Builds of the
# same folder hit it; the cache lives where ccache keeps it for this user, or in CCACHE_DIR.
ci_cache_args() {
  command -v ccache >/dev/null || return 0
  [ "${QUELLMAR_CCACHE:-1}" != 0 ] || return 0
  echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
}

# ci_build ARGS...: cmake --build below the tests' priority. CI runs its chains side by side, and
# a test that times its tones or waits for a window shares the machine with other chains'
# compilers, which lose nothing but a little time by yielding to it.
ci_build() { nice -n "${QUELLMAR_BUILD_NICE:-10}" cmake --build "$@"; }

# ci_configure_test_build [-q]: configures the test build, QUELLMAR_BUILD_DIR (build/test) with
# QUELLMAR_CMAKE_ARGS, and prints its folder; -q keeps CMake's report out of sight.
ci_configure_test_build() {
  local build=${QUELLMAR_BUILD_DIR:-build/test}
  # shellcheck disable=SC2046 # the arguments are words
  if [ "${1:-}" = -q ]; then
    cmake -S "$ci_root" -B "$build" -G Ninja $(ci_cache_args) ${QUELLMAR_CMAKE_ARGS:-} >/dev/null
  else
    cmake -S "$ci_root" -B "$build" -G Ninja $(ci_cache_args) ${QUELLMAR_CMAKE_ARGS:-} >&2
  fi
  echo "$build"
}

# ci_start_pulse: a PulseAudio server of our own, as a desktop has one: a null sink for the
# game's smoke test, and idle sinks suspended after a second, so the tone tests (which load a
# null sink of their own on it) show that the game's stream keeps its sink awake. Its runtime
# folder doubles as HOME for the server, so nothing lands in the caller's home folder. Exports
# XDG_RUNTIME_DIR, PULSE_SERVER and PULSE_COOKIE; ci_stop_pulse ends it and removes the folder.
ci_start_pulse() {
  export XDG_RUNTIME_DIR
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/quellmar-pulse.XXXXXX)
  HOME="$XDG_RUNTIME_DIR" pulseaudio -n --daemonize=yes --exit-idle-time=-1 --system=no \
    --disallow-exit -L module-null-sink -L module-native-protocol-unix \
    -L "module-suspend-on-idle timeout=1" --log-target=file:"$XDG_RUNTIME_DIR/pulse.log"
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
  export PULSE_COOKIE="$XDG_RUNTIME_DIR/.config/pulse/cookie"
  local _
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null
}
ci_stop_pulse() {
  [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -d "$XDG_RUNTIME_DIR" ] || return 0
  local pid _
  pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid" 2>/dev/null || true)
  HOME="$XDG_RUNTIME_DIR" pulseaudio --kill >/dev/null 2>&1 ||
    { [ -n "$pid" ] && kill "$pid" 2>/dev/null; } || true
  # --kill returns before the server has gone, and it writes into the folder until then.
  for _ in $(seq 100); do
    { [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; } || break
    sleep 0.1
  done
  rm -rf "$XDG_RUNTIME_DIR" || true
}

# ci_start_xvfb DIR [WxHxD]: an Xvfb on a display it picks itself (it writes the number once
# it accepts connections), its log in DIR. Exports DISPLAY; ci_stop_xvfb ends it.
ci_xvfb=""
ci_start_xvfb() {
  local dir=$1 screen=${2:-1280x1024x24} _
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  ci_xvfb=$!
  for _ in $(seq 400); do [ -s "$dir/display" ] && break; sleep 0.05; done
  [ -s "$dir/display" ] || { cat "$dir/xvfb.log" >&2; echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$dir/display")"
}
ci_stop_xvfb() {
  [ -n "$ci_xvfb" ] || return 0
  kill "$ci_xvfb" 2>/dev/null || true
  wait "$ci_xvfb" 2>/dev/null || true
  ci_xvfb=""
}

# ci_start_wine DIR [WxHxD]: Wine on an Xvfb of its own and in a new prefix DIR/prefix, with
# HOME in DIR/home. With ci_wine_user set (a user's name), every Wine program of the prefix runs
# as that user, who must be able to write DIR. Run programs with ci_wine; ci_stop_wine ends them
# all, then the Xvfb.
ci_wine_user=""
ci_wine_dir=""
ci_wine() {
  # The server's socket folder goes below TMPDIR, and so inside DIR, which the stage removes.
  local vars=(DISPLAY="$DISPLAY" HOME="$ci_wine_dir/home" XDG_CACHE_HOME="$ci_wine_dir/home/.cache"
              TMPDIR="$ci_wine_dir/tmp" WINEPREFIX="$ci_wine_dir/prefix" WINEARCH=win32
              WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
  if [ -n "$ci_wine_user" ]; then
    # The user's sound client keeps its runtime files there too, not in a /tmp/pulse-* of its own.
    ci_as "$ci_wine_user" "${vars[@]}" XDG_RUNTIME_DIR="$ci_wine_dir/runtime" "$@"
  else
    env "${vars[@]}" "$@"
  fi
}
ci_start_wine() {
  ci_wine_dir=$1
  ci_utf8_locale
  ci_start_xvfb "$ci_wine_dir" "${2:-1280x1024x24}"
  export HOME="$ci_wine_dir/home" XDG_CACHE_HOME="$ci_wine_dir/home/.cache"
  export TMPDIR="$ci_wine_dir/tmp" WINEPREFIX="$ci_wine_dir/prefix" WINEARCH=win32 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  ci_wine mkdir -p "$HOME" "$WINEPREFIX" "$TMPDIR"
  [ -z "$ci_wine_user" ] || ci_wine mkdir -m 700 "$ci_wine_dir/runtime"
  # One server for every program of the run, kept until the end: a program then starts in a
  # fraction of a second. It must be the first (a server that runs already cannot be made to
  # stay), so the new prefix's first programs say they start outside a folder not made yet.
  ci_wine wineserver -p
  ci_wine "$ci_root/scripts/wine-prefix.sh" "$WINEPREFIX"
}
ci_stop_wine() {
  if [ -n "$ci_wine_dir" ] && [ -d "$ci_wine_dir/prefix" ]; then
    # -k ends every program of the prefix and its server, -w waits until the server has gone.
    ci_wine wineserver -k 2>/dev/null || true
    ci_wine wineserver -w 2>/dev/null || true
  fi
  ci_stop_xvfb
}
