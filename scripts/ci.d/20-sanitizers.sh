#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and
# runs the test suite there; any report fails the step. The tests that measure time or rates
# (label timing) run in the plain build only: what they measure is not the sanitizers' program,
# and run one at a time they would double the step; the code they drive runs under the
# sanitizers in the other suites. first_run builds a plain copy of the project from its files
# (the README's first command): nothing of it runs the sanitizers' build, so it runs once, in
# the plain suite.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset sanitizers >/dev/null
cmake --build build-asan -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/support/leak_suppressions.txt
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -LE timing -E '^first_run$'
