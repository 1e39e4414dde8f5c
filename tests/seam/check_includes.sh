#!/usr/bin/env bash
# The seam between the game and the window layer, checked on the sources under the given root:
# - the game's code (app/ game/ ranking/ dialogs/ res/) includes no toolkit, iconv, libpulse or
#   back-end header;
# - the layer's portable front (platform/*) includes none of them either, nor an OS header;
# - nothing in platform/ includes the game;
# - ranking/ includes nothing of game/: the scores and their dialog are given what they show.
# Prints every offending line and fails when there is one.
set -u
root=${1:?usage: check_includes.sh <source root>}
cd "$root" || exit 2

inc='#[[:space:]]*include[[:space:]]*'
toolkit="$inc"'[<"](Q[A-Za-z]|qt|iconv\.h|pulse/|platform/[a-z0-9_]+/)'
# The front calls down into its back ends through this header; the game never does.
backend="$inc"'[<"]platform/Backend\.h'
os="$inc"'<(unistd|fcntl|iconv|dlfcn|pthread|dirent|poll|pwd|grp|spawn|termios)\.h>|'"$inc"'<sys/'
game="$inc"'[<"](app|game|ranking|dialogs|res)/'
board="$inc"'[<"]game/'

status=0
report() {
  if [ -n "$2" ]; then
    printf '%s:\n%s\n' "$1" "$2"
    status=1
  fi
}

sources() { find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort; }

game_files=$(sources app game ranking dialogs res)
front_files=$(find platform -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
layer_files=$(sources platform)
ranking_files=$(sources ranking)

[ -n "$game_files" ] && report "the game includes the toolkit or a back end" \
  "$(grep -HnE "$toolkit|$backend" $game_files)"
[ -n "$front_files" ] && report "the layer's portable front includes a toolkit, service or OS header" \
  "$(grep -HnE "$toolkit|$os" $front_files)"
[ -n "$layer_files" ] && report "the layer includes the game" "$(grep -HnE "$game" $layer_files)"
[ -n "$ranking_files" ] && report "the ranking includes the game" \
  "$(grep -HnE "$board" $ranking_files)"
exit $status
