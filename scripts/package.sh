#!/usr/bin/env bash
# Builds the Debian package of the game in a fresh build folder (Release, without the benchmarks)
# and prints the path of the .deb it made. Install it with: apt-get install ./citybus_*.deb
#
# usage: scripts/package.sh [BUILD_DIR]   (default build/package; emptied first)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
usage="usage: scripts/package.sh [BUILD_DIR]   (default build/package; emptied first)"
case "${1:-}" in
  -h | --help)
    echo "$usage"
    exit 0
    ;;
  -*)
    echo "scripts/package.sh: unknown argument '$1'; $usage" >&2
    exit 2
    ;;
esac
(($# <= 1)) || { echo "scripts/package.sh: one build folder at most; $usage" >&2; exit 2; }
dir="$(realpath -m "${1:-$root/build/package}")"
bash "$root/scripts/setup.sh" >&2
rm -rf "$dir"
# Debian's own hardening flags (all of them), as dpkg-buildpackage would give a package, less
# -g: the package's binary is stripped. CMake reads no CPPFLAGS, so they go with the compiler's.
cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1" | sed -E 's/(^| )-g( |$)/ /'; }
CFLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" CXXFLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" LDFLAGS="$(flags LDFLAGS)" \
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCITYBUS_SANITIZE=OFF -DCITYBUS_BENCH=OFF \
  -DCITYBUS_FUZZ=OFF -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >&2
# Ninja takes as many jobs as cores, or CMAKE_BUILD_PARALLEL_LEVEL when that is set.
cmake --build "$dir" --target citybus citybus_packaging_files >&2
(cd "$dir" && cpack -G DEB >&2)
debs=("$dir"/citybus_*.deb)
[[ -f "${debs[0]}" ]] || { echo "scripts/package.sh: cpack made no .deb in $dir" >&2; exit 1; }
echo "${debs[0]}"
