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

# The same colours as the x86-64 Linux build (made by scripts/build) and as the Windows build
# (its digest left by scripts/test.d/50-windows.sh, which scripts/test runs first).
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target engine_digest -j2 >/dev/null
linux_digest=$(build/bin/engine_digest)
arm64_digest=$(qemu-aarch64 "$build/bin/engine_digest")
if [ "$linux_digest" != "$arm64_digest" ]; then
  echo "The ARM build's colours differ from the x86-64 Linux build's:" >&2
  diff <(echo "$linux_digest") <(echo "$arm64_digest") >&2
  exit 1
fi
compared="the x86-64 Linux build's"
if [ -f build-win/engine_digest.txt ]; then
  if ! diff -q build-win/engine_digest.txt <(echo "$arm64_digest") >/dev/null; then
    echo "The ARM build's colours differ from the Windows build's:" >&2
    diff build-win/engine_digest.txt <(echo "$arm64_digest") >&2
    exit 1
  fi
  compared="$compared and the Windows build's"
else
  echo "No Windows digest (build-win/engine_digest.txt, left by 50-windows.sh): not compared." >&2
fi
echo "Engine digests over every input: the ARM build's are $compared."
echo "ARM step: $((SECONDS - started)) s."
