#!/usr/bin/env bash
# The Debian package as a user gets it: builds it in the given Release build
# (scripts/package --reuse, lintian included), checks its control fields and
# contents, installs it with apt, runs the installed programs without any
# Quillon environment variable, checks the desktop entry and the MIME
# database, removes it and checks that nothing of it is left in /usr.
# Needs root (CI runs it as root); exits 77 (skipped) otherwise.
# usage: package-check.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
skip() {
  echo "package check skipped: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root (CI runs this as root)"
command -v apt-get >/dev/null || skip "no apt-get: not a Debian system"
grep -qx 'CMAKE_INSTALL_PREFIX:PATH=/usr' "$build/CMakeCache.txt" &&
  grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" ||
  skip "$build is not a package build: run scripts/package, then ctest -L package in build-package/"

status=0
fail() {
  echo "FAIL: $*"
  status=1
}
if [ "$(dpkg-query -W -f='${db:Status-Status}' quillon 2>/dev/null || true)" = installed ]; then
  echo "FAIL: a quillon package is installed already; this check would replace and remove it"
  exit 1
fi

"$source/scripts/package" --reuse "$build"
deb=$(ls "$build"/packages/quillon_"$version"_*.deb)
deb=$(realpath "$deb")

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quillon ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Maintainer)" = "Quillon developers <quillon@example.org>" ] ||
  fail "Maintainer: $(field Maintainer)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[ -z "$(field Homepage)" ] || fail "the package has a Homepage: field"
for lib in libqt6core6 libqt6widgets6 libzip4 libsodium23; do
  grep -q "$lib" <<<"$(field Depends)" || fail "Depends names no $lib: $(field Depends)"
done

# Contents: everything under /usr, and what a user and Debian expect.
contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
outside=$(grep -v '^\./usr/' <<<"$contents" | grep -vx '\./' || true)
[ -z "$outside" ] || fail "installed outside /usr: $outside"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for f in usr/bin/quillon usr/bin/quillon-cli \
  "usr/lib/$multiarch/quillon/libquillon-online.so" \
  "usr/lib/$multiarch/quillon/libquillon-iconrender.so" \
  "usr/lib/$multiarch/quillon/libquillon_core.so" \
  usr/share/quillon/defaults/eng.lng usr/share/quillon/defaults/eng/uids.txt \
  usr/share/applications/org.quillon.Quillon.desktop usr/share/mime/packages/quillon.xml \
  usr/share/metainfo/org.quillon.Quillon.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/quillon.svg \
  usr/share/man/man1/quillon.1.gz usr/share/man/man1/quillon-cli.1.gz \
  usr/share/bash-completion/completions/quillon-cli \
  usr/share/doc/quillon/copyright usr/share/doc/quillon/changelog.gz; do
  grep -qx "\./$f" <<<"$contents" || fail "not in the package: /$f"
done
unpacked=$(mktemp -d)
home=$(mktemp -d)
server_pid=""
installed_by_us=0
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  if [ $installed_by_us -eq 1 ] && dpkg-query -W quillon >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quillon >/dev/null || true
  fi
  rm -rf "$unpacked" "$home"
}
trap cleanup EXIT
dpkg-deb --extract "$deb" "$unpacked"
head -1 <(zcat "$unpacked/usr/share/doc/quillon/changelog.gz") | grep -q "^quillon ($version)" ||
  fail "the changelog's latest entry is not version $version"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$unpacked/usr/share/doc/quillon/copyright" || fail "the copyright file is not machine-readable"
grep -q '^License: GPL-3.0-or-later' "$unpacked/usr/share/doc/quillon/copyright" ||
  fail "the copyright file names no GPL-3.0-or-later"

# Install as a user would.
installed_by_us=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
[ "$(dpkg-query -W -f='${db:Status-Status}' quillon)" = installed ] || fail "apt did not install quillon"

# The installed programs, with no Quillon variable and a new user's home.
as_user() { env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
out=$(as_user /usr/bin/quillon-cli --version) || fail "quillon-cli --version exited with $?"
[ "$out" = "quillon-cli $version" ] || fail "quillon-cli --version printed \"$out\""
listing=$(as_user quillon-cli ls "$source/examples/phone") || fail "quillon-cli ls exited with $?"
grep -q $'^0\titem\t' <<<"$listing" || fail "quillon-cli ls listed no tiles: $listing"
data=$home/.local/share/Quillon
[ -d "$data" ] || fail "quillon-cli made no data folder $data"
# The editor's first start seeds the data folder from /usr/share/quillon/defaults.
as_user QT_QPA_PLATFORM=offscreen timeout 10 quillon >/dev/null 2>&1 || true
for f in uids.txt matrix_folders.txt appshell_folders.txt eng.lng; do
  [ -f "$data/$f" ] || fail "the editor's first start did not make $data/$f"
done
cmp -s "$data/uids.txt" /usr/share/quillon/defaults/eng/uids.txt ||
  fail "the first start did not take the English starter names from /usr/share/quillon/defaults"
# Both modules load from the multiarch folder.
mif=$(ls "$source"/tests/data/phone/mif/*.mif | head -1)
as_user quillon-cli mif render "$mif" "$home/rendered" >/dev/null ||
  fail "quillon-cli mif render exited with $?"
ls "$home"/rendered/*.png >/dev/null 2>&1 || fail "mif render drew no picture"
# The update check of a packaged copy offers the package manager, not a download.
mkdir -p "$home/server"
echo "99.0 2099-01-01" >"$home/server/version.txt"
exec {port_fd}< <(python3 "$source/tests/online/syncserver.py" "$home/server" --lifetime 60)
server_pid=$!
read -r -u "$port_fd" _ port
update=$(as_user quillon-cli update check --server "http://127.0.0.1:$port" 2>&1) ||
  fail "quillon-cli update check exited with $?: $update"
grep -q "update offered: yes" <<<"$update" || fail "the update check offered nothing: $update"
grep -qi "package manager" <<<"$update" ||
  fail "the update check of a packaged copy does not send the user to the package manager: $update"

# What the desktop sees after the package's triggers ran.
desktop-file-validate /usr/share/applications/org.quillon.Quillon.desktop ||
  fail "the installed desktop entry does not validate"
mif_glob='image/x-symbian-mif:\*\.mif$'
grep -q "$mif_glob" /usr/share/mime/globs2 || fail "the MIME database does not know *.mif"

# Removal leaves nothing of the package in /usr.
files=$(dpkg-query -L quillon)
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quillon >/dev/null
installed_by_us=0
state=$(dpkg-query -W -f='${db:Status-Status}' quillon 2>/dev/null || echo not-installed)
[ "$state" = not-installed ] || fail "after apt-get remove, quillon is \"$state\""
left=""
while IFS= read -r f; do
  case $f in
    /usr/share/quillon* | /usr/lib/*/quillon* | /usr/share/doc/quillon*) [ -e "$f" ] && left+=" $f" ;;
    *) [ -e "$f" ] && [ ! -d "$f" ] && left+=" $f" ;;
  esac
done <<<"$files"
[ -z "$left" ] || fail "left in /usr after removal:$left"
if grep -q "$mif_glob" /usr/share/mime/globs2; then
  fail "the MIME database still knows *.mif after removal"
fi
if [ $status -eq 0 ]; then
  echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB; installed, used and removed"
fi
exit $status
