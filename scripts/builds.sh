# shellcheck shell=bash
# The build folders that play.sh and test.sh share, each configured with every option it
# depends on, so a folder comes out the same whichever script configured it first or last.
# Sourced by those scripts (after they set $root), not run on its own.
#
#   build/asan     Debug, AddressSanitizer and UndefinedBehaviorSanitizer, no benchmarks
#   build/release  Release with the benchmarks (play.sh builds only the game from it)
#   build/fuzz     the libFuzzer targets under clang-14
#
# The long end-to-end tests are chosen at CTest time by their labels, not here.

# Prints the cache options of build folder $1, one -DNAME=VALUE a line.
citybus_build_options() {
  case "$1" in
    asan)
      printf '%s\n' -DCMAKE_BUILD_TYPE=Debug -DCITYBUS_SANITIZE=ON -DCITYBUS_BENCH=OFF -DCITYBUS_FUZZ=OFF \
        -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
      ;;
    release)
      printf '%s\n' -DCMAKE_BUILD_TYPE=Release -DCITYBUS_SANITIZE=OFF -DCITYBUS_BENCH=ON -DCITYBUS_FUZZ=OFF \
        -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
      ;;
    fuzz)
      printf '%s\n' -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCITYBUS_SANITIZE=OFF -DCITYBUS_BENCH=OFF -DCITYBUS_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
      ;;
    *)
      echo "citybus: no build folder named '$1'" >&2
      return 1
      ;;
  esac
}

# Configures "$root/build/$1" with Ninja and its options. A folder first configured with
# another compiler makes CMake throw its cache away and start again without the other
# options given on that command line, so the options are read back from the cache and the
# configure runs once more when they did not stick.
configure_build() {
  local dir="${root:?set root before sourcing builds.sh}/build/$1" opts=() opt name value missing attempt
  mapfile -t opts < <(citybus_build_options "$1")
  ((${#opts[@]} > 0)) || return 1
  for attempt in 1 2; do
    cmake -S "$root" -B "$dir" -G Ninja "${opts[@]}" >/dev/null || return 1
    missing=()
    for opt in "${opts[@]}"; do
      name=${opt#-D}
      value=${name#*=}
      name=${name%%=*}
      # CMake keeps the compiler under its own spelling; it checks that one itself.
      [[ "$name" == CMAKE_C_COMPILER || "$name" == CMAKE_CXX_COMPILER ]] && continue
      grep -qE "^${name}:[A-Z]+=${value}\$" "$dir/CMakeCache.txt" || missing+=("$name=$value")
    done
    ((${#missing[@]} == 0)) && return 0
    ((attempt == 1)) && echo "citybus: build/$1 did not keep ${missing[*]} (a new compiler resets the cache); configuring again" >&2
  done
  echo "citybus: build/$1 does not keep ${missing[*]}; remove $dir and run again" >&2
  return 1
}
