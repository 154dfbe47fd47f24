#!/usr/bin/env bash
# Builds the picture readers' libFuzzer targets (BMP, PNG, JPEG) with clang, ASan and UBSan in
# build-fuzz/, then fuzzes each from its committed seeds for a short run: together
# VORLENDAZE_FUZZ_SECONDS (default 60), a third each. A finding fails the step and leaves the
# input in build-fuzz/ (crash-*, leak-*, oom-*, ...).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${VORLENDAZE_FUZZ_SECONDS:-60}
each=$(( (seconds + 2) / 3 ))
cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target bmp_fuzzer png_fuzzer jpeg_fuzzer
for kind in bmp png jpeg; do
  # New inputs go to a scratch folder; the committed seeds are only read.
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  build-fuzz/bin/${kind}_fuzzer -max_total_time="$each" -print_final_stats=1 \
    -dict=fuzz/$kind.dict -artifact_prefix=build-fuzz/ "$scratch" fuzz/corpus/$kind
  rm -rf "$scratch"
done
