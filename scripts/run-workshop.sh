#!/usr/bin/env bash
# The world workshop: on a Debian 12 machine installs what the page's build
# needs and is missing (as root; nothing that is already there), builds the
# web preset (the core and the world tool's library in WebAssembly, and the
# page) and serves build/web/workshop on a local port, printing the address
# to open. Stop it with Ctrl-C.
#
#   bash scripts/run-workshop.sh              from the repository root
#   bash scripts/run-workshop.sh --port 9000  another port (default 8765)
#   bash scripts/run-workshop.sh --host 0.0.0.0   serve other machines too
#
# Environment: TARNVALE_JOBS (parallel build jobs, default 2).
set -euo pipefail

# Debian packages the web preset needs: CMake and make, Emscripten (which
# brings its clang, lld, binaryen and node), the JSON header the world
# tool's library uses, and Python for the file server.
PACKAGES=(
  cmake
  make
  emscripten
  nlohmann-json3-dev
  python3
)

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${TARNVALE_JOBS:-2}"
PORT=8765
HOST=127.0.0.1

while [ $# -gt 0 ]; do
  case "$1" in
    --port) PORT="${2:?--port needs a number}"; shift 2 ;;
    --port=*) PORT="${1#--port=}"; shift ;;
    --host) HOST="${2:?--host needs an address}"; shift 2 ;;
    --host=*) HOST="${1#--host=}"; shift ;;
    -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run-workshop.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
  esac
done
if ! [[ "$PORT" =~ ^[0-9]+$ ]] || [ "$PORT" -lt 1 ] || [ "$PORT" -gt 65535 ]; then
  echo "run-workshop.sh: --port: expected a port number 1..65535, found '$PORT'" >&2
  exit 2
fi

# shellcheck source=lib/packages.sh
. "$ROOT/scripts/lib/packages.sh"
install_missing_packages run-workshop.sh "${PACKAGES[@]}"

cd "$ROOT"
echo "== building the workshop (preset web)"
cmake --preset web >/dev/null
cmake --build --preset web --parallel "$JOBS"

PAGE="$ROOT/build/web/workshop"
SHOWN="$HOST"
[ "$HOST" = 0.0.0.0 ] && SHOWN=127.0.0.1
echo
echo "Tarnvale world workshop: http://$SHOWN:$PORT/"
echo "(serving $PAGE; Ctrl-C stops)"
exec python3 -m http.server "$PORT" --bind "$HOST" --directory "$PAGE"
