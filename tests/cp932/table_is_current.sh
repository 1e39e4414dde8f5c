#!/usr/bin/env bash
# The committed table is what its generator makes from this machine's glibc: fails when the
# generator changed and scripts/generate-cp932.sh was not run again, or the table was edited.
# Which glibc made it is ignored.
set -euo pipefail
generator=${1:?usage: table_is_current.sh <generator> <committed table>}
table=${2:?}
drop_version() { sed -E '1,5s/glibc [0-9.]+/glibc/' "$1"; }
made=$(mktemp)
trap 'rm -f "$made"' EXIT
"$generator" > "$made"
if ! diff -u <(drop_version "$table") <(drop_version "$made") > /dev/null; then
  diff -u <(drop_version "$table") <(drop_version "$made") | head -40 || true
  echo "$table is not what the generator makes: run scripts/generate-cp932.sh" >&2
  exit 1
fi
