#!/usr/bin/env bash
# The main job: on a Debian 12 machine, as root, installs what the world tool
# needs and is missing (nothing that is already there), builds the native
# preset's `tarnvale` target, and makes a world with the default settings:
# a picture (world.png), the world file (world.json), and the text preview
# and report on standard output. The two files go to out/ at the top of the
# checkout, which git ignores.
#
#   bash scripts/run-main.sh                 from the repository root
#   bash scripts/run-main.sh --seed 7        any further options go to `tarnvale generate`
#
# Environment: TARNVALE_JOBS (parallel build jobs, default 2), TARNVALE_OUT
# (folder for world.png and world.json, default out/ in the checkout),
# TARNVALE_BUILD_DIR (build folder, default the native preset's build/native).
set -euo pipefail

# Debian packages the native preset needs: the compiler, CMake and the build
# program its generator runs (make, which --no-install-recommends leaves out),
# the tool's libraries, and GoogleTest and Google Benchmark because the
# preset also configures the tests and the benchmarks.
PACKAGES=(
  cmake
  make
  g++
  libcli11-dev
  nlohmann-json3-dev
  libpng-dev
  googletest
  libgtest-dev
  libbenchmark-dev
)

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${TARNVALE_JOBS:-2}"
OUT="${TARNVALE_OUT:-$ROOT/out}"
BUILD="${TARNVALE_BUILD_DIR:-$ROOT/build/native}"

# shellcheck source=lib/packages.sh
. "$ROOT/scripts/lib/packages.sh"
install_missing_packages run-main.sh "${PACKAGES[@]}"

echo "== building tarnvale in $BUILD" >&2
(cd "$ROOT" && cmake --preset native -B "$BUILD" >&2)
cmake --build "$BUILD" --target tarnvale -j "$JOBS" >&2

mkdir -p "$OUT"
echo "== tarnvale generate --png $OUT/world.png --json $OUT/world.json $*" >&2
"$BUILD/tools/tarnvale" generate --png "$OUT/world.png" --json "$OUT/world.json" "$@"
