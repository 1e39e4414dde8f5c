#!/usr/bin/env bash
# Builds the web page (scripts/build-web.sh) and serves it on 127.0.0.1 until interrupted:
# on PORT when it is set, else on a free port. Prints the address.
set -euo pipefail
cd "$(dirname "$0")/.."
site=$(scripts/build-web.sh)
port=${PORT:-$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}
echo "Quellmar: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
