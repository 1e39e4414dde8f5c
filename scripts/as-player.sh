#!/usr/bin/env bash
# Runs a command as an unprivileged player, never as root: the user quellmar-player (or
# $QUELLMAR_PLAYER), made as a system user without a home folder if missing, in an
# environment of nothing but HOME, USER, LOGNAME and PATH. Variables the command needs are
# given through env: scripts/as-player.sh env NAME=value program args...
set -euo pipefail
player=${QUELLMAR_PLAYER:-quellmar-player}
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if ! id -u "$player" >/dev/null 2>&1; then
  "${sudo[@]}" useradd --system --user-group --no-create-home --home-dir /nonexistent \
    --shell /usr/sbin/nologin "$player"
fi
home=$(getent passwd "$player" | cut -d: -f6)
exec "${sudo[@]}" runuser -u "$player" -- env -i HOME="$home" USER="$player" LOGNAME="$player" \
  PATH=/usr/local/bin:/usr/bin:/bin:/usr/games "$@"
