#!/usr/bin/env bash
# Fails, naming the file and line, on an #include in src/ that points up the layer order or
# sideways out of it. The order and what each folder may use are in cmake/layers.cmake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
order="$root/cmake/layers.cmake"

declare -A uses
layers=$(sed -n 's/^set(LUMORA_LAYERS \(.*\))$/\1/p' "$order")
[ -n "$layers" ] || { echo "no LUMORA_LAYERS in $order" >&2; exit 2; }
for layer in $layers; do
  line=$(grep -E "^set\(LUMORA_USES_$layer( |\))" "$order" || true)
  [ -n "$line" ] || { echo "no LUMORA_USES_$layer in $order" >&2; exit 2; }
  list=$(sed -E "s/^set\(LUMORA_USES_$layer ?(.*)\)$/\1/; s/\"//g" <<<"$line")
  uses[$layer]=" $layer $list "
done

pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($(tr ' ' '|' <<<"$layers"))/"
bad=0
for layer in $layers; do
  [ -d "$root/src/$layer" ] || continue
  while IFS=: read -r file lineno text; do
    [[ "$text" =~ $pattern ]] || continue
    target=${BASH_REMATCH[1]}
    if [[ "${uses[$layer]}" != *" $target "* ]]; then
      echo "${file#"$root"/}:$lineno: $layer may not include $target: $text"
      bad=1
    fi
  done < <(grep -rnE "$pattern" "$root/src/$layer" --include='*.h' --include='*.cpp' || true)
done
if [ "$bad" -ne 0 ]; then
  echo "The layer order is in cmake/layers.cmake." >&2
  exit 1
fi
echo "layer order kept"
