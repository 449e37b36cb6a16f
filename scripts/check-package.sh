#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it without installing it:
# its control data and file list, the programs run from an extracted copy, the desktop
# entry, the AppStream metainfo, both manual pages, and lintian. Any failure ends the
# script with a non-zero status and says what failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

fail() { echo "check-package: FAILED: $*" >&2; exit 1; }
step() { echo "--- $*"; }

deb=$("$root/scripts/package.sh") || fail "scripts/package.sh could not build the package"
[ -f "$deb" ] || fail "package.sh named no package file ($deb)"
echo "package: $deb"

work=$(mktemp -d "${TMPDIR:-/tmp}/tevra-package-check-XXXXXX")
trap 'rm -rf "$work"' EXIT
app_id=io.github.tevra.TEVRA

step "file name and control data"
version=$(sed -n 's/^project(TEVRA VERSION \([^ ]*\) .*/\1/p' "$root/CMakeLists.txt")
arch=$(dpkg --print-architecture)
[ -n "$version" ] || fail "no version in CMakeLists.txt"
[ "$(basename "$deb")" = "tevra_${version}_${arch}.deb" ] ||
  fail "file name $(basename "$deb") is not tevra_${version}_${arch}.deb"
dpkg-deb --info "$deb" || fail "dpkg-deb --info"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tevra ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
depend_names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
# From dpkg-shlibdeps (the libraries the programs link) and the run-time additions.
for need in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6printsupport6 libqt6serialport6 \
            libdxflib3 libproj25 libgdal32 proj-data \
            qt6-translations-l10n fonts-wqy-zenhei qt6-wayland libqt6svg6; do
  grep -qxF "$need" <<<"$depend_names" || fail "Depends lacks $need: $depends"
done
head -n 1 "$root/packaging/changelog" | grep -q "^tevra ($version) " ||
  fail "packaging/changelog does not begin with version $version"

step "contents"
dpkg-deb --contents "$deb" >"$work/contents" || fail "dpkg-deb --contents"
cat "$work/contents"
for path in usr/bin/tevra usr/bin/tevra-station usr/bin/tevra-survey usr/lib/tevra/modules/libtevra-gis.so \
            usr/share/applications/$app_id.desktop \
            usr/share/icons/hicolor/scalable/apps/tevra.svg \
            usr/share/metainfo/$app_id.metainfo.xml \
            usr/share/doc/tevra/copyright usr/share/doc/tevra/changelog.gz \
            usr/share/man/man1/tevra.1.gz usr/share/man/man1/tevra-station.1.gz \
            usr/share/man/man1/tevra-survey.1.gz; do
  grep -q " \./$path\$" "$work/contents" || fail "the package lacks /$path"
done
awk '$2 != "root/root" { bad = 1; print "not owned by root:", $0 } END { exit bad }' \
  "$work/contents" || fail "files not owned by root/root"

step "extracted programs"
tree="$work/root"
dpkg-deb -x "$deb" "$tree" || fail "dpkg-deb -x"
bin="$tree/usr/bin"
# Each tool's whole output is taken first: grep -q ending early would break the pipe.
for program in tevra tevra-station tevra-survey; do
  kind=$(file "$bin/$program")
  grep -q "ELF .* executable" <<<"$kind" || fail "$program is no executable: $kind"
  if grep -q "not stripped" <<<"$kind"; then fail "$program is not stripped"; fi
  dynamic=$(readelf -d "$bin/$program") || fail "readelf $program"
  if grep -Eq "R(UN)?PATH" <<<"$dynamic"; then fail "$program carries a library search path"; fi
  libraries=$(ldd "$bin/$program") || fail "ldd $program"
  if grep -q "not found" <<<"$libraries"; then fail "$program misses libraries: $libraries"; fi
done
home="$work/home"
mkdir -p -m 0700 "$home" "$home/runtime"
run() {
  env -u LD_LIBRARY_PATH HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" \
      XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen timeout 60 "$@"
}
out=$(run "$bin/tevra" --version) || fail "tevra --version exited $?"
[ "$(head -n 1 <<<"$out")" = "TEVRA $version" ] || fail "tevra --version said '$out'"
grep -q "GPL version 3 or later" <<<"$out" || fail "tevra --version names no licence: '$out'"
# The licence the package states is the one the sources carry.
cmp -s "$root/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the GPL-3 text"
grep -q "^License: GPL-3+$" "$tree/usr/share/doc/tevra/copyright" ||
  fail "copyright does not give GPL-3+"
grep -q "<project_license>GPL-3.0-or-later</project_license>" \
  "$tree/usr/share/metainfo/$app_id.metainfo.xml" || fail "the metainfo gives another licence"
run "$bin/tevra" --help >"$work/help" || fail "tevra --help exited non-zero"
grep -q "^Usage: tevra" "$work/help" || fail "tevra --help shows no usage"
run "$bin/tevra-station" --help >"$work/station-help" || fail "tevra-station --help exited non-zero"
grep -q "^Usage: tevra-station" "$work/station-help" || fail "tevra-station --help shows no usage"
run "$bin/tevra-survey" --help >"$work/survey-help" || fail "tevra-survey --help exited non-zero"
grep -q "^Usage: tevra-survey" "$work/survey-help" || fail "tevra-survey --help shows no usage"
# The survey command needs no display: no platform plugin, no DISPLAY, no Wayland.
printf 'K12,,365760.368,2936912.007,1118.852\r\n' >"$work/points.dat"
survey_out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LD_LIBRARY_PATH HOME="$home" \
  timeout 60 "$bin/tevra-survey" read "$work/points.dat" 2>/dev/null) || fail "tevra-survey read exited $?"
grep -q "^K12,,PT,365760.3680,2936912.0070,1118.8520,1" <<<"$survey_out" ||
  fail "tevra-survey read printed '$survey_out'"
# Points on the map: PROJ's database found, and each GIS format written is a file that
# GDAL's own ogrinfo opens.
printf 'P1,,500000.000,3000000.000,50.000\r\nP2,TREE,500100.000,3000200.000,51.500\r\n' \
  >"$work/grid.dat"
crs_out=$(run "$bin/tevra-survey" crs cgcs2000 117E 3-degree) || fail "tevra-survey crs exited $?"
grep -q "^EPSG:4548	CGCS2000 / 3-degree Gauss-Kruger CM 117E$" <<<"$crs_out" ||
  fail "tevra-survey crs printed '$crs_out'"
for gis in gpkg shp kml geojson; do
  run "$bin/tevra-survey" convert --crs EPSG:4548 --to "$gis" "$work/grid.dat" \
    "$work/grid.$gis" 2>/dev/null || fail "tevra-survey convert --to $gis exited $?"
  info=$(ogrinfo -ro -so -al "$work/grid.$gis") || fail "ogrinfo cannot open grid.$gis"
  grep -q "^Feature Count: 2$" <<<"$info" || fail "ogrinfo on grid.$gis: $info"
done
# The whole program once: open a Chinese text, print it to a PDF, end.
printf 'P1,100.000,200.000\r\n\xb5\xe3\xc3\xfb\r\n' >"$work/points.txt"  # 点名 in code page 936
run env TEVRA_PRINT_FILE="$work/points.pdf" "$bin/tevra" -p "$work/points.txt" ||
  fail "tevra -p exited non-zero"
printed=$(pdftotext "$work/points.pdf" -) || fail "pdftotext cannot read the printed PDF"
grep -q "点名" <<<"$printed" || fail "the printed PDF lacks the document's text"

step "desktop entry"
desktop-file-validate "$tree/usr/share/applications/$app_id.desktop" ||
  fail "desktop-file-validate"
grep -q "^Exec=tevra " "$tree/usr/share/applications/$app_id.desktop" || fail "desktop entry runs no tevra"

step "AppStream metainfo"
appstreamcli validate --no-net "$tree/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli validate"
# The tree as installed: the metainfo with the desktop entry it launches.
appstreamcli validate-tree --no-net "$tree" || fail "appstreamcli validate-tree"

step "manual pages"
for page in tevra tevra-station tevra-survey; do
  file="$tree/usr/share/man/man1/$page.1.gz"
  gzip -t "$file" || fail "$page.1.gz is not gzip"
  # As lintian renders them: every warning of man or groff is a fault.
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l $page.1.gz warns: $warnings"
  text=$(MANWIDTH=80 man -l "$file" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS"; do
    grep -q "^$section" <<<"$text" || fail "$page.1 has no $section section"
  done
done
man_text=$(MANWIDTH=200 man -l "$tree/usr/share/man/man1/tevra.1.gz" 2>/dev/null)
for word in TEVRA_PRINT_FILE XDG_CONFIG_HOME XDG_STATE_HOME --list-ports --captures dialout \
            'Software\TEVRA\Ports' user.reg; do
  grep -qF -- "$word" <<<"$man_text" || fail "tevra.1 does not mention $word"
done

step "lintian"
# Errors and warnings both fail: the package has none today, and a new one is either
# fixed or, when it is about a packaging choice, suppressed here with its reason in
# the README. Informational tags are shown and pass.
if ! lintian --tag-display-limit 0 --display-info --fail-on error,warning "$deb"; then
  fail "lintian reports errors or warnings"
fi

echo "check-package: $deb passed every check"
