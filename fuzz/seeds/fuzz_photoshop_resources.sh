#!/usr/bin/env bash
# Seed for fuzz_photoshop_resources: one IPTC resource block.
set -euo pipefail
printf '8BIM\x04\x04\x00\x00\x00\x00\x00\x06\x1c\x02\x19\x00\x01x' >"$1/seed-iptc"
