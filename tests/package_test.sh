#!/usr/bin/env bash
# Unpacks the packages as a user would and runs what they install on a copy
# of the demo bank, against the Linux build's own output.
#
# usage: tests/package_test.sh DEB ZIP REFERENCE_BUILD_DIR
#   DEB: tonbrel_VERSION_amd64.deb; ZIP: tonbrel-VERSION-win64.zip (run
#   under wine, which needs WINEPREFIX set up); REFERENCE_BUILD_DIR: a Linux
#   build with tonbrel, tonbrel-midi and tonbrel-musicxml. The web page
#   that both must hold is the web preset's build/web/tonbrel.html.
set -euo pipefail
deb=$(realpath "$1") zip=$(realpath "$2") reference=$(realpath "$3")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$source_dir/examples/demo.bank" "$scratch/demo.bank"
bank=$scratch/demo.bank
web_page=$source_dir/build/web/tonbrel.html
passes=0 failures=0

check() {  # check WHAT COMMAND...: runs the command, says ok or FAILED
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
    passes=$((passes + 1))
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

same_output() {  # same_output PROGRAM REFERENCE ARGS...
  local program=$1 expected=$2
  shift 2
  cmp -s <("$program" "$@") <("$expected" "$@")
}

echo "== $deb"
for field in Package Version Architecture Maintainer Description; do
  check "the package has its $field" test -n "$(dpkg-deb -f "$deb" "$field")"
done
version=$(dpkg-deb -f "$deb" Version)
check "the package is named for its version" \
  test "$(basename "$deb")" = "tonbrel_${version}_amd64.deb"
# Every error but the maintainer's address, which the publisher sets.
lintian_errors() {
  lintian "$deb" 2>/dev/null | grep '^E:' | grep -v 'malformed-contact Maintainer'
}
check "lintian finds no error but the maintainer's address" \
  test -z "$(lintian_errors)"
root=$scratch/root
dpkg -x "$deb" "$root"
for file in usr/bin/tonbrel usr/bin/tonbrel-midi usr/bin/tonbrel-musicxml usr/bin/tonbrel-book \
  usr/bin/tonbrel-import usr/bin/tonbrel-edit \
  usr/share/doc/tonbrel/copyright \
  usr/share/tonbrel/examples/demo.bank; do
  check "it installs /$file" test -s "$root/$file"
done
for file in man/man1/tonbrel.1 man/man1/tonbrel-midi.1 man/man1/tonbrel-musicxml.1 \
  man/man1/tonbrel-book.1 man/man1/tonbrel-import.1 man/man1/tonbrel-edit.1 \
  doc/tonbrel/changelog; do
  check "it installs /usr/share/$file compressed" \
    gzip -t "$root/usr/share/$file.gz"
done
check "the demo bank is the source tree's" \
  cmp -s "$root/usr/share/tonbrel/examples/demo.bank" "$bank"
check "it installs the web page" cmp -s "$root/usr/share/tonbrel/tonbrel.html" "$web_page"
check "the installed tonbrel lists the demo bank" \
  same_output "$root/usr/bin/tonbrel" "$reference/tonbrel" -l "$bank"
check "the installed tonbrel writes the sheet of song 1" \
  same_output "$root/usr/bin/tonbrel" "$reference/tonbrel" 1 "$bank"
check "the installed tonbrel-midi writes song 1" \
  same_output "$root/usr/bin/tonbrel-midi" "$reference/tonbrel-midi" 1 "$bank"
same_book() {  # same_book PROGRAM REFERENCE: the same songbook of the demo
  rm -rf "$scratch/book" "$scratch/reference-book"
  "$1" "$bank" "$scratch/book" && "$2" "$bank" "$scratch/reference-book" &&
    diff -r "$scratch/book" "$scratch/reference-book" >/dev/null
}
check "the installed tonbrel-book writes the demo's songbook" \
  same_book "$root/usr/bin/tonbrel-book" "$reference/tonbrel-book"
check "the installed tonbrel-musicxml writes song 1" \
  same_output "$root/usr/bin/tonbrel-musicxml" "$reference/tonbrel-musicxml" 1 "$bank"
same_import() {  # same_import PROGRAM...: imports as the reference build does
  local score=$scratch/score.musicxml
  "$reference/tonbrel-musicxml" 1 "$bank" >"$score"
  cp "$bank" "$scratch/packaged.bank"
  cp "$bank" "$scratch/reference.bank"
  "$@" 5 "$score" "$scratch/packaged.bank" &&
    "$reference/tonbrel-import" 5 "$score" "$scratch/reference.bank" &&
    cmp -s "$scratch/packaged.bank" "$scratch/reference.bank"
}
check "the installed tonbrel-import puts a score into a bank" \
  same_import "$root/usr/bin/tonbrel-import"
same_midi_import() {  # same_midi_import PROGRAM...: as the reference build does
  local file=$scratch/song.mid
  "$reference/tonbrel-midi" 1 "$bank" >"$file"
  cp "$bank" "$scratch/packaged.bank"
  cp "$bank" "$scratch/reference.bank"
  "$@" 5 "$file" "$scratch/packaged.bank" &&
    "$reference/tonbrel-import" 5 "$file" "$scratch/reference.bank" &&
    cmp -s "$scratch/packaged.bank" "$scratch/reference.bank"
}
check "the installed tonbrel-import puts a MIDI file into a bank" \
  same_midi_import "$root/usr/bin/tonbrel-import"
carries_expat() {  # carries_expat REVISION PROGRAM...: -h names that revision
  local revision=$1
  shift
  "$@" -h | grep -qF "It carries expat $revision and zlib"
}
same_edit() {  # same_edit PROGRAM...: edits as the reference build does
  cp "$bank" "$scratch/packaged.bank"
  cp "$bank" "$scratch/reference.bank"
  local commands=(name 5 "かえるの歌" -- notes 5 1 "do4 re4 mi4 fa4 mi4 re4 do4:2" -- key 5 2)
  "$@" "$scratch/packaged.bank" "${commands[@]}" &&
    "$reference/tonbrel-edit" "$scratch/reference.bank" "${commands[@]}" &&
    cmp -s "$scratch/packaged.bank" "$scratch/reference.bank" &&
    ! cmp -s "$scratch/packaged.bank" "$bank"
}
check "the installed tonbrel-edit edits a song" same_edit "$root/usr/bin/tonbrel-edit"
check "the installed tonbrel-import carries this machine's libexpat1-dev" \
  carries_expat "$(dpkg-query -W -f='${Version}' libexpat1-dev)" "$root/usr/bin/tonbrel-import"

echo "== $zip"
unpacked=$scratch/zip
mkdir "$unpacked"
(cd "$unpacked" && unzip -q "$zip")
folder=$unpacked/tonbrel-$version-win64
expected_entries=$'LICENSE\nREADME.txt\nexamples\ntonbrel-book.exe\ntonbrel-book.txt\ntonbrel-edit.exe\ntonbrel-edit.txt\ntonbrel-import.exe\ntonbrel-import.txt\ntonbrel-midi.exe\ntonbrel-midi.txt\ntonbrel-musicxml.exe\ntonbrel-musicxml.txt\ntonbrel.exe\ntonbrel.html\ntonbrel.txt'
check "the zip holds the programs, the web page, the README, the license, the manuals and the demo" \
  test "$(ls "$folder")" = "$expected_entries"
check "the zip's README is the one for Windows" \
  grep -q "Command Prompt (cmd.exe)" "$folder/README.txt"
check "the zip's demo bank is the source tree's" \
  cmp -s "$folder/examples/demo.bank" "$bank"
check "the zip's web page is the web build's" cmp -s "$folder/tonbrel.html" "$web_page"
check "the manual is plain text" grep -q "EXIT STATUS" "$folder/tonbrel.txt"
wine_tonbrel() { wine "$folder/tonbrel.exe" "$@"; }
wine_tonbrel_midi() { wine "$folder/tonbrel-midi.exe" "$@"; }
wine_tonbrel_musicxml() { wine "$folder/tonbrel-musicxml.exe" "$@"; }
wine_tonbrel_book() { wine "$folder/tonbrel-book.exe" "$@"; }
check "the unpacked tonbrel.exe lists the demo bank" \
  same_output wine_tonbrel "$reference/tonbrel" -l "$bank"
check "the unpacked tonbrel.exe writes the sheet of song 1" \
  same_output wine_tonbrel "$reference/tonbrel" 1 "$bank"
check "the unpacked tonbrel-midi.exe writes song 1" \
  same_output wine_tonbrel_midi "$reference/tonbrel-midi" 1 "$bank"
check "the unpacked tonbrel-book.exe writes the demo's songbook" \
  same_book wine_tonbrel_book "$reference/tonbrel-book"
check "the unpacked tonbrel-musicxml.exe writes song 1" \
  same_output wine_tonbrel_musicxml "$reference/tonbrel-musicxml" 1 "$bank"
check "the unpacked tonbrel-import.exe puts a score into a bank" \
  same_import wine "$folder/tonbrel-import.exe"
check "the unpacked tonbrel-import.exe puts a MIDI file into a bank" \
  same_midi_import wine "$folder/tonbrel-import.exe"
check "the unpacked tonbrel-edit.exe edits a song" same_edit wine "$folder/tonbrel-edit.exe"
check "the unpacked tonbrel-import.exe carries the expat that build_expat.sh built" \
  carries_expat "$(cat "$source_dir/build/windows-expat/REVISION")" wine "$folder/tonbrel-import.exe"

echo "$passes passed, $failures failed"
((failures == 0))
