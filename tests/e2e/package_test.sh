#!/usr/bin/env bash
# The Debian package as a player gets it: scripts/package.sh builds it in a fresh folder, lintian
# finds no error and no warning beyond the ones named below, and the package unpacked into a
# scratch root (no root rights needed) holds the game, its menu entry, icons, metainfo and manual
# page, which the validators accept and which agree with the game's own --help and --version;
# the game runs from there and plays one mission by itself.
#
# usage: package_test.sh WORK_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work=$1
rm -rf "$work"
mkdir -p "$work"
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

deb=$("$root/scripts/package.sh" "$work/build" 2>"$work/build.log") || {
  tail -n 40 "$work/build.log" >&2
  echo "FAIL: scripts/package.sh" >&2
  exit 1
}
echo "package: $deb"

# ---- the control fields ----
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
[[ "$(dpkg-deb -f "$deb" Package)" == citybus ]] || fail "the package is not named citybus"
[[ "$(dpkg-deb -f "$deb" Section)" == games ]] || fail "the package's section is not games"
# dpkg-shlibdeps names the libraries the binary links; the fonts are named by hand.
for lib in libsdl2 libopenal1 libsqlite3 libcurl4 libspng0 libbullet libc6 fonts-dejavu-core; do
  grep -q "$lib" <<<"$depends" || fail "Depends names no $lib: $depends"
done
# Nothing the build alone needs.
if grep -Eq -- '-dev\b|cmake|g\+\+|libgtest|libbenchmark' <<<"$depends"; then
  fail "Depends names a build-only package: $depends"
fi

# ---- lintian ----
# No tag of severity error or warning may show; the lower ones (info, pedantic) are printed.
if ! lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1; then
  fail "lintian:"
  cat "$work/lintian.txt" >&2
else
  echo "lintian: no error, no warning; its notes:"
  cat "$work/lintian.txt"
fi

# ---- unpacked into a scratch root ----
dest="$work/root"
dpkg-deb -x "$deb" "$dest"
exe="$dest/usr/games/citybus"
[[ -x "$exe" ]] || fail "no executable usr/games/citybus in the package"
expected=(
  usr/games/citybus
  usr/share/applications/org.citybus.citybus.desktop
  usr/share/icons/hicolor/64x64/apps/citybus.png
  usr/share/icons/hicolor/128x128/apps/citybus.png
  usr/share/icons/hicolor/256x256/apps/citybus.png
  usr/share/metainfo/org.citybus.citybus.metainfo.xml
  usr/share/man/man6/citybus.6.gz
  usr/share/doc/citybus/copyright
  usr/share/doc/citybus/changelog.gz
)
for f in "${expected[@]}"; do
  [[ -f "$dest/$f" ]] || fail "the package holds no $f"
done
# Nothing besides them (a stray test binary or build file would show here).
extra=$(cd "$dest" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[[ -z "$extra" ]] || fail "the package holds files nobody asked for: $extra"
for size in 64 128 256; do
  python3 "$here/png_check.py" "$dest/usr/share/icons/hicolor/${size}x${size}/apps/citybus.png" "$size" "$size" ||
    fail "the ${size} px icon"
done

# ---- the validators ----
desktop-file-validate "$dest/usr/share/applications/org.citybus.citybus.desktop" >"$work/desktop.txt" 2>&1 ||
  { fail "desktop-file-validate:"; cat "$work/desktop.txt" >&2; }
[[ ! -s "$work/desktop.txt" ]] || { fail "desktop-file-validate has remarks:"; cat "$work/desktop.txt" >&2; }
# --no-net: the tests run without the network; the screenshots' addresses are not fetched.
appstreamcli validate --no-net --pedantic "$dest/usr/share/metainfo/org.citybus.citybus.metainfo.xml" \
  >"$work/appstream.txt" 2>&1 || { fail "appstreamcli validate:"; cat "$work/appstream.txt" >&2; }
# Each screenshot the metainfo lists is one of the game's own in docs/screenshots.
shots=$(sed -n 's|.*<image>.*/screenshots/\([^<]*\)</image>.*|\1|p' "$dest/usr/share/metainfo/org.citybus.citybus.metainfo.xml")
[[ -n "$shots" ]] || fail "the metainfo lists no screenshot"
for shot in $shots; do
  [[ -f "$root/docs/screenshots/$shot" ]] || fail "the metainfo's screenshot $shot is not in docs/screenshots"
done
grep -q "<release version=\"$version\"" "$dest/usr/share/metainfo/org.citybus.citybus.metainfo.xml" ||
  fail "the metainfo has no release $version"
grep -q '<content_rating type="oars-1.1">' "$dest/usr/share/metainfo/org.citybus.citybus.metainfo.xml" ||
  fail "the metainfo has no OARS content rating"

# ---- the installed game ----
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
out=$("$exe" --version) || fail "citybus --version exited $?"
[[ "$out" == "citybus $version" ]] || fail "citybus --version printed '$out', the package is $version"
help=$("$exe" --help) || fail "citybus --help exited $?"
# The manual page's OPTIONS describe each flag --help describes, one entry each, and no other.
manual=$(LC_ALL=C MANWIDTH=200 man -l "$dest/usr/share/man/man6/citybus.6.gz" 2>"$work/man.txt")
[[ ! -s "$work/man.txt" ]] || { fail "man reports:"; cat "$work/man.txt" >&2; }
help_flags=$(grep -oE -- '^  --[a-z][a-z-]*' <<<"$help" | sed 's/^ *//' | sort -u)
man_flags=$(sed -n '/^OPTIONS/,/^[A-Z]/p' <<<"$manual" | grep -oE -- '^ {7}--[a-z][a-z-]*' | sed 's/^ *//' | sort -u)
[[ -n "$help_flags" ]] || fail "citybus --help describes no flag"
missing=$(comm -23 <(echo "$help_flags") <(echo "$man_flags"))
unknown=$(comm -13 <(echo "$help_flags") <(echo "$man_flags"))
[[ -z "$missing" ]] || fail "the manual page's OPTIONS leave out $(echo $missing)"
[[ -z "$unknown" ]] || fail "the manual page's OPTIONS describe flags --help does not: $(echo $unknown)"
grep -q "citybus $version" <<<"$manual" || fail "the manual page is not of version $version"
# A wrong flag still gets its one line and exit 2.
code=0
"$exe" --no-such-flag >/dev/null 2>"$work/wrong.txt" || code=$?
((code == 2)) || fail "a wrong flag exited $code, not 2"
# One mission, played by the installed game itself.
code=0
"$exe" --headless --autoplay --missions 1 --seed 1 --data-dir "$data" >"$work/autoplay.txt" 2>"$work/autoplay.err" || code=$?
if ((code != 0)) || ! grep -q "autoplay: completed 1 of 1 missions" "$work/autoplay.txt"; then
  fail "the installed game's one-mission autoplay exited $code:"
  tail -n 20 "$work/autoplay.txt" "$work/autoplay.err" >&2
else
  grep "autoplay: completed" "$work/autoplay.txt"
fi
[[ -f "$data/prefs.sqlite" ]] || fail "the autoplay saved no progress in its data folder"

((failed == 0)) && echo "package test passed: $deb"
exit "$failed"
