# Sourced by the compare_*.sh scripts: their common environment (LUMORA_BUILD_DIR, JOBS, RUNS,
# IM_CONVERT), the release build of their tool, a scratch folder and the timing of a command.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LUMORA_BUILD_DIR:-$root/build-release}"
jobs="${JOBS:-$(nproc)}"
runs="${RUNS:-5}"
convert="${IM_CONVERT:-convert}"

# Builds the bench target $1 in release and sets `tool` to the program.
build_bench_tool() {
  bash "$root/scripts/deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$jobs" --target "$1" >/dev/null
  tool="$build/bench/$1"
}

# Sets `work` to a fresh folder removed when the script exits.
make_work_dir() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
}

# Best wall time and best processor time (user + system) over the runs of the caller's
# commands[$1], in milliseconds; the processor time is the fairer figure on a busy machine.
measure() {
  local name=$1 best_wall=999999 best_cpu=999999 real user sys wall cpu
  local TIMEFORMAT='%3R %3U %3S'
  for _ in $(seq "$runs"); do
    read -r real user sys < <({ time bash -c "${commands[$name]}" 2>/dev/null; } 2>&1)
    wall=$(awk "BEGIN { printf \"%d\", $real * 1000 }")
    cpu=$(awk "BEGIN { printf \"%d\", ($user + $sys) * 1000 }")
    ((wall < best_wall)) && best_wall=$wall
    ((cpu < best_cpu)) && best_cpu=$cpu
  done
  echo "$best_wall $best_cpu"
}
