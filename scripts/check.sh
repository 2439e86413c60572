#!/usr/bin/env bash
# The test command: on a Debian 12 machine, as root, installs whatever the
# build needs and is missing (and nothing that is already there), then
# configures, builds and runs the tests of the three presets: native,
# linux-x86 (libtarnvale.so and its 32-bit tests) and windows-x86
# (Tarnvale.dll and its test host, run under wine), then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (native-asan, linux-x86-asan),
# then checks that the shipped libraries are reproducible (each built again in
# two other folders, byte for byte the same: scripts/check-reproducible.sh),
# and finally builds the fuzz targets (native-fuzz) and fuzzes each of them for
# a minute. After the presets it builds the world workshop (preset web:
# WebAssembly) and runs its tests in headless Chromium. Fails on the first
# failure.
#
#   bash scripts/check.sh            from the repository root
#
# Environment: TARNVALE_JOBS (parallel build jobs, default 2),
# TARNVALE_PRESETS (default "native linux-x86 windows-x86 native-asan
# linux-x86-asan"), TARNVALE_FUZZ_SECONDS (seconds per fuzz target, default
# 60; 0 skips fuzzing), TARNVALE_WEB (0 skips the workshop).
set -euo pipefail

# Debian packages the build and the tests need; add to this list, in one
# place. A name with an architecture suffix (:i386) needs that architecture.
PACKAGES=(
  cmake
  g++
  g++-multilib                # the 32-bit Linux target
  g++-mingw-w64-i686          # the i686 Windows target (posix-threads variant)
  wine                        # runs the Windows test host
  wine32:i386
  googletest                  # GoogleTest sources, built for the cross targets
  libgtest-dev
  libbenchmark-dev
  libbenchmark-dev:i386       # the 32-bit benchmarks of the linux-x86 preset
  nlohmann-json3-dev
  libcli11-dev
  libpng-dev
  binutils                    # nm, for the export check of libtarnvale.so
  pkgconf                     # the test that builds a host from the kit's pkg-config file
  util-linux                  # flock, for the wine prefix
  lib32asan8                  # the sanitizer runtimes of the linux-x86-asan preset
  lib32ubsan1
  clang                       # the fuzz targets (native-fuzz preset): libFuzzer
  libclang-rt-14-dev          # and clang's sanitizer runtimes
  emscripten                  # the web preset: the workshop in WebAssembly
  chromium                    # and its tests in a headless browser
  chromium-driver
  python3-selenium
  python3-jsonschema          # the world tool's test of its files against their JSON Schemas
)

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${TARNVALE_JOBS:-2}"
read -r -a PRESETS <<<"${TARNVALE_PRESETS:-native linux-x86 windows-x86 native-asan linux-x86-asan}"
FUZZ_SECONDS="${TARNVALE_FUZZ_SECONDS:-60}"

log() { printf '\n== %s\n' "$*"; }

installed() {
  dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q '^install ok installed$'
}

install_missing() {
  local missing=() pkg
  for pkg in "${PACKAGES[@]}"; do
    installed "$pkg" || missing+=("$pkg")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    log "all ${#PACKAGES[@]} packages are installed"
    return
  fi
  log "installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages and not root: run as root, or install them first" >&2
    exit 1
  fi
  for pkg in "${missing[@]}"; do
    if [[ "$pkg" == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
      dpkg --add-architecture i386
    fi
  done
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# A wine prefix of the build tree, made without any window (no X display
# needed); the test runner of the build tree uses the same one.
prepare_wine() {
  export WINEDEBUG=-all
  export WINEPREFIX="${WINEPREFIX:-$ROOT/build/windows-x86/wineprefix}"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    log "initialising the wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
}

stop_wine() {
  if [ -n "${WINEPREFIX:-}" ] && command -v wineserver >/dev/null; then wineserver -k 2>/dev/null || true; fi
}

install_missing
cd "$ROOT"
trap stop_wine EXIT
for preset in "${PRESETS[@]}"; do
  # The build already runs the Windows test host (to list its tests).
  if [ "$preset" = windows-x86 ]; then prepare_wine; fi
  log "preset $preset: configure"
  cmake --preset "$preset"
  log "preset $preset: build"
  cmake --build --preset "$preset" --parallel "$JOBS"
  log "preset $preset: test"
  ctest --preset "$preset" --parallel "$JOBS"
done
if [ "${TARNVALE_WEB:-1}" != 0 ]; then
  # The workshop's world files are compared with the native tool's.
  if [ ! -x build/native/tools/tarnvale ]; then
    log "preset native: the world tool, for the workshop's tests"
    cmake --preset native
    cmake --build --preset native --target tarnvale --parallel "$JOBS"
  fi
  log "preset web: configure"
  cmake --preset web
  log "preset web: build"
  cmake --build --preset web --parallel "$JOBS"
  log "preset web: test (headless Chromium)"
  ctest --preset web
fi
REPRODUCIBLE=()
for preset in "${PRESETS[@]}"; do
  case "$preset" in windows-x86 | linux-x86) REPRODUCIBLE+=("$preset") ;; esac
done
if [ ${#REPRODUCIBLE[@]} -gt 0 ]; then
  log "reproducible build: the libraries of ${REPRODUCIBLE[*]} built in two other folders"
  TARNVALE_JOBS="$JOBS" bash scripts/check-reproducible.sh "${REPRODUCIBLE[@]}"
fi
if [ "$FUZZ_SECONDS" != 0 ]; then
  log "preset native-fuzz: configure and build"
  cmake --preset native-fuzz
  cmake --build --preset native-fuzz --parallel "$JOBS"
  log "fuzzing, $FUZZ_SECONDS s per target"
  bash fuzz/run.sh -t "$FUZZ_SECONDS"
fi
log "all presets built and passed"
