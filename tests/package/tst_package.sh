#!/usr/bin/env bash
# The Debian package as an agency installs it: built by CPack from the build folder, its
# control data and files as dpkg-deb shows them, lintian's verdict (no error, no warning), the
# manual pages as man reads them, and the program unpacked from it into a clean tree (dpkg -x),
# started on the offscreen platform with a fresh home folder on a Croatian workstation: it
# creates its database in the user's data folder, not beside itself, and ends cleanly on SIGTERM.
#   tst_package.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb="$work/out/kavor_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb"

info="$(dpkg-deb --info "$deb")"
echo "$info"
grep -q '^ Package: kavor$' <<<"$info" || fail "package name"
grep -q "^ Version: ${version}$" <<<"$info" || fail "version"
grep -q '^ Architecture: amd64$' <<<"$info" || fail "architecture"
depends="$(sed -n 's/^ Depends: //p' <<<"$info")"
for p in libqt6widgets6 libqt6printsupport6 libfbclient2 firebird3.0-server-core fonts-dejavu-core fonts-liberation; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
grep -Eq -- '-dev( |,|$)|cmake|g\+\+' <<<"$depends" && fail "a build dependency in Depends: $depends"

contents="$(dpkg-deb --contents "$deb" | awk '{print $NF}')"
for f in ./usr/bin/kavor ./usr/bin/kavor-db ./usr/share/applications/kavor.desktop \
         ./usr/share/icons/hicolor/16x16/apps/kavor.png ./usr/share/icons/hicolor/48x48/apps/kavor.png \
         ./usr/share/icons/hicolor/256x256/apps/kavor.png ./usr/share/icons/hicolor/scalable/apps/kavor.svg \
         ./usr/share/doc/kavor/README.md ./usr/share/kavor/kavor_logo.bmp \
         ./usr/share/doc/kavor/copyright ./usr/share/doc/kavor/changelog.gz \
         ./usr/share/man/man1/kavor.1.gz ./usr/share/man/man1/kavor-db.1.gz; do
  grep -qx -- "$f" <<<"$contents" || fail "package lacks $f"
done

summary="$(sed -n 's/^ Description: //p' <<<"$info")"
[ -n "$summary" ] || fail "no description"
case "$summary" in kavor*|Kavor*) fail "the description starts with the package's name: $summary" ;; esac

# lintian as a Debian maintainer runs it: no error and no warning
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
cat "$work/lintian.log"

root="$work/root"
dpkg -x "$deb" "$root"
# the manual pages read without a complaint of man, in Croatian
for page in kavor kavor-db; do
  text="$(LC_ALL=hr_HR.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/$page.1.gz" 2>"$work/man.err")"
  [ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "man warns about $page(1)"; }
  grep -q 'SAŽETAK' <<<"$text" || fail "$page(1) has no synopsis"
done
grep -q 'kavor-db export' <<<"$(man -l "$root/usr/share/man/man1/kavor-db.1.gz" 2>/dev/null | col -b)" || fail "kavor-db(1) lacks export"
desktop="$root/usr/share/applications/kavor.desktop"
grep -qx 'Name=Kavor — najam vozila' "$desktop" || fail "desktop entry name"
grep -qx 'Exec=kavor' "$desktop" || fail "desktop entry command"
grep -qx 'Icon=kavor' "$desktop" || fail "desktop entry icon"
grep -q '^Categories=.*Office;' "$desktop" || fail "desktop entry category"
grep -q '^Comment=' "$desktop" || fail "desktop entry comment"

# A first start in a fresh home folder; the machine's own settings stay out of it.
mkdir -p "$work/home" "$work/xdg"
database="$work/home/.local/share/Brelmor/Kavor/Baza/KAVOR.FDB"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$work/home" XDG_CONFIG_DIRS="$work/xdg" \
    QT_QPA_PLATFORM=offscreen LANG=hr_HR.UTF-8 LC_ALL=hr_HR.UTF-8 "$root/usr/bin/kavor" >"$work/kavor.log" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  [ -f "$database" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/kavor.log"; fail "kavor ended before creating its database"; }
  sleep 0.1
done
[ -f "$database" ] || { kill -TERM "$pid"; cat "$work/kavor.log"; fail "no database at $database"; }
sleep 2   # past the counters, in the event loop
kill -0 "$pid" 2>/dev/null || { cat "$work/kavor.log"; fail "kavor ended on its own"; }
kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?
[ "$rc" -eq 0 ] || { cat "$work/kavor.log"; fail "kavor ended with $rc"; }
[ ! -e "$root/usr/bin/Baza" ] || fail "a database folder beside the installed program"

# The database it made is the application's, empty.
count="$(printf 'select count(*) from VOZILA;\n' | isql-fb -q -user SYSDBA "$database" | awk 'NF==1 && $1 ~ /^[0-9]+$/ {print $1}')"
[ "$count" = "0" ] || fail "the new database has no empty VOZILA: '$count'"
echo "PASS: $deb"
