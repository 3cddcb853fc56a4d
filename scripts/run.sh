#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
# Until the desktop program exists this runs the image probe, lumora-imginfo, on the files given
# (with no files it prints its usage).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ $# -eq 0 ]; then
  exec "$build/src/imaging/lumora-imginfo" --help
fi
exec "$build/src/imaging/lumora-imginfo" --decode "$@"
