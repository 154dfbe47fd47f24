#!/usr/bin/env bash
# The 64-bit ARM build: cross-compiles into build-arm64/, runs the engine (its exhaustive tests
# included), reader, toolkit, headless saver and renderer suites and the X11 backend's tests (on
# Xvfb) under qemu-aarch64, and checks that its colours are the x86-64 Linux and Windows
# builds' on every input.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-arm64
started=$SECONDS

scripts/build-arm64

# qemu runs the programs about ten times slower than the machine: generous limits. A death
# test forks without re-running the program, which qemu (without binfmt_misc) could not exec.
export GTEST_DEATH_TEST_STYLE=fast
ctest --test-dir "$build" --output-on-failure --timeout 1200 -j2

# The same colours as the native build on every input.
scripts/compare-engine-digest ARM qemu-aarch64 "$build/bin/engine_digest"
echo "ARM step: $((SECONDS - started)) s."
