#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
#   scripts/test.sh              the normal build, in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer, in build-sanitize/
# Tests never see the real home: every XDG folder points into a fresh temporary folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

build="$root/build"
cmake_args=()
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-sanitize"
  cmake_args+=(-DLUMORA_SANITIZE=ON -DLUMORA_BUILD_BENCH=OFF)
fi

bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja "${cmake_args[@]}"
cmake --build "$build" -j "$(nproc)"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp"/{config,config-dirs,data,data-dirs,cache,state,runtime}
chmod 700 "$tmp/runtime"
export XDG_CONFIG_HOME="$tmp/config"
export XDG_CONFIG_DIRS="$tmp/config-dirs"
export XDG_DATA_HOME="$tmp/data"
# System data (MIME types, fonts) stays readable behind the test's own folder.
export XDG_DATA_DIRS="$tmp/data-dirs:/usr/local/share:/usr/share"
export XDG_CACHE_HOME="$tmp/cache"
export XDG_STATE_HOME="$tmp/state"
export XDG_RUNTIME_DIR="$tmp/runtime"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 900
