#!/usr/bin/env bash
# Builds the BMP reader's libFuzzer target with clang, ASan and UBSan in build-fuzz/, then
# fuzzes it from the committed seeds for a short run (VORLENDAZE_FUZZ_SECONDS, default 60).
# A finding fails the step and leaves the input in build-fuzz/ (crash-*, leak-*, oom-*, ...).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${VORLENDAZE_FUZZ_SECONDS:-60}
cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target bmp_fuzzer
# New inputs go to a scratch folder; the committed seeds are only read.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build-fuzz/bin/bmp_fuzzer -max_total_time="$seconds" -print_final_stats=1 \
  -dict=fuzz/bmp.dict -artifact_prefix=build-fuzz/ "$scratch" fuzz/corpus/bmp
