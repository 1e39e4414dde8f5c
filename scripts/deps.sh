#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing for the given purpose: "play", "test",
# "package" (the tests, and checking and installing the Debian package), "wayland" (the
# tests, and the game natively under weston), "web" (the web page) or "web-test" (the page's
# tests under node and in Chromium).
set -euo pipefail

purpose=${1:-test}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# A PulseAudio-protocol server running for this user or the system, or one installed.
sound_server_present() {
  local runtime=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}
  [ -n "${PULSE_SERVER:-}" ] || [ -S "$runtime/pulse/native" ] || [ -S /run/pulse/native ] ||
    installed pulseaudio || installed pipewire-pulse ||
    { command -v pgrep >/dev/null && pgrep -x -u "$(id -u)" 'pulseaudio|pipewire-pulse' >/dev/null; }
}

# A command's package, wanted only when no such command is on PATH: a Node.js from elsewhere
# (it brings its own npm) or another Chromium serves as well as Debian's.
wanted_commands=()

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libxkbcommon-dev libpulse-dev
          libxcb1-dev libfontconfig-dev fonts-ipafont-gothic)
if [ "$purpose" != play ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev ccache
             xvfb xauth imagemagick libxcb-xtest0-dev dbus-daemon at-spi2-core libatspi2.0-dev
             g++-mingw-w64-i686 binutils-mingw-w64-i686 desktop-file-utils appstream python3)
  # The tone tests load a null sink on the desktop's own server (PulseAudio, or PipeWire's
  # PulseAudio service) or start a private PulseAudio. Debian's pulseaudio installed beside
  # PipeWire can take the sound over at the next login: only where neither kind is present.
  sound_server_present || packages+=(pulseaudio pulseaudio-utils)
fi
case "$purpose" in
  package) packages+=(dpkg-dev debhelper lintian devscripts) ;;
  wayland) packages+=(weston qt6-wayland) ;;
  web | web-test)
    packages=(emscripten cmake ninja-build python3)
    if [ "$purpose" = web-test ]; then
      # chromium-sandbox: the sandbox of an ordinary user's browser where user namespaces are
      # refused (a chroot, a container).
      packages+=(googletest chromium-sandbox)
      wanted_commands=("node nodejs" "npm npm")
      [ -n "${CHROMIUM:-}" ] || wanted_commands+=("chromium chromium")
    fi
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
for pair in ${wanted_commands[@]+"${wanted_commands[@]}"}; do
  command -v "${pair%% *}" >/dev/null || missing+=("${pair#* }")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# Through env, because sudo drops the variable from the environment it was given.
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}"
