#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
# Without a display (no $DISPLAY and no $WAYLAND_DISPLAY) it converts the bundled sample pictures
# of data/samples (or the files given) with lumora-cli and says where the results are.
# With a display it starts the desktop program, lumora (arguments are passed on: "mini" asks for
# the mini window).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cli="$build/src/cli/lumora-cli"
  out="${LUMORA_SAMPLES_OUT:-$build/samples-converted}"
  if [ $# -eq 0 ]; then
    set -- "$root/data/samples"
  fi
  # Half-size PNG copies with a counter watermark, and all of them in one PDF.
  status=0
  "$cli" -o "$out" --on-exists overwrite -f png --resize 50% --text "Lumora {Counter}" \
    --text-anchor br --text-scale 40 "$@" || status=$?
  "$cli" -o "$out" --on-exists overwrite -f pdf --one-document samples "$@" || status=$?
  echo "run: no display; the converted pictures are in $out"
  exit "$status"
fi

exec "$build/src/app/lumora" "$@"
