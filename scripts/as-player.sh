#!/usr/bin/env bash
# Runs a command as an unprivileged player, never as root: the user quellmar-player (or
# $QUELLMAR_PLAYER), made as a system user without a home folder if missing, in an
# environment of nothing but HOME, USER, LOGNAME and PATH. Variables the command needs are
# given through env: scripts/as-player.sh env NAME=value program args...
set -euo pipefail
. "$(dirname "$0")/lib/ci.sh"
[ "$(ci_player)" != root ] || { echo "as-player.sh: the player may not be root" >&2; exit 1; }
ci_as_player "$@"
