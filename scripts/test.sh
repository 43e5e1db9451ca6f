#!/usr/bin/env bash
# Sets up and runs every test: a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
# and a Release build, CTest on both. The long end-to-end tests run in the Release build only.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
jobs="$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake -S "$root" -B "$root/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCITYBUS_SANITIZE=ON \
  -DCITYBUS_BENCH=OFF >/dev/null
cmake --build "$root/build/asan" -j "$jobs"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" -j "$jobs"

echo "== tests: Debug with AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs" -LE "long|window"
echo "== tests: Release"
ctest --test-dir "$root/build/release" --output-on-failure -j "$jobs"
