#!/usr/bin/env bash
# install_test.sh BUILD SOURCE: installs the program built in BUILD into a
# staging folder (DESTDIR) as `make install` does, checks the tree against
# desktop/installed-files.txt, validates the menu entry and the AppStream
# metadata, runs the installed program's --version and --help without a
# display (and its refusal of two paths), then uninstalls and checks that
# nothing is left.
set -euo pipefail
build=${1:?build folder}
source=${2:?source folder}
prefix=/usr/local
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage" "$source/scripts/install" "$build" "$prefix" >/dev/null
root="$stage$prefix"

expected=$(grep -v -e '^#' -e '^$' "$source/desktop/installed-files.txt" | sort)
actual=$(cd "$root" && find . -type f -o -type l | sed 's#^\./##' | sort)
[ "$expected" = "$actual" ] || fail "installed files differ from the list:
$(diff <(echo "$expected") <(echo "$actual") || true)"
[ -z "$(find "$stage" -mindepth 1 -maxdepth 1 ! -name usr)" ] || fail "files outside the prefix"
for program in bin/lumivex libexec/lumivex/lumivex-metafile; do
  [ -x "$root/$program" ] || fail "$program is not executable"
done

desktop="$root/share/applications/org.lumivex.lumivex.desktop"
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'Categories=Graphics;Viewer;Photography;' "$desktop" || fail "categories"
grep -q '^MimeType=.*inode/directory;' "$desktop" || fail "folders are not offered"

metainfo="$root/share/metainfo/org.lumivex.lumivex.metainfo.xml"
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
if grep -qE '^[EWIP]: ' <<<"$out"; then fail "appstreamcli validate: $out"; fi
out=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $out"
if grep -qE '^[EW]: ' <<<"$out"; then fail "appstreamcli validate-tree: $out"; fi
version=$(grep -o 'release version="[^"]*"' "$metainfo" | cut -d'"' -f2)

# The installed program answers --version and --help without a display.
says=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/lumivex" --version)
[ "$says" = "Lumivex $version" ] || fail "--version said '$says', the metadata names $version"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/lumivex" --help | grep -q 'FOLDER | PICTURE' \
  || fail "--help does not show the arguments"
if env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/lumivex" one two 2>"$stage/err"; then
  fail "two paths were taken"
fi
grep -q 'one folder or picture' "$stage/err" || fail "two paths: $(cat "$stage/err")"
rm -f "$stage/err"

DESTDIR="$stage" "$source/scripts/uninstall" "$prefix" >/dev/null
left=$(find "$stage" -type f -o -type l)
[ -z "$left" ] || fail "uninstall left: $left"
for folder in libexec/lumivex share/lumivex; do
  [ ! -e "$root/$folder" ] || fail "uninstall left the folder $folder"
done
echo "install tree, validators, --version, --help and uninstall: fine"
