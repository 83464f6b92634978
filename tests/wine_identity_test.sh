#!/usr/bin/env bash
# Runs the Windows programs under wine and the Linux programs on every test
# bank and the demo bank, and checks that both write the same bytes, the
# same messages and the same status: every song of every bank for
# tonbrel-musicxml, the list and a few songs for the others.
#
# usage: tests/wine_identity_test.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR
#   (wine needs WINEPREFIX set up; the Linux build has make_test_banks)
set -euo pipefail
windows=$(cd "$1" && pwd) linux=$(cd "$2" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/banks"
cp "$source_dir/examples/demo.bank" "$scratch/banks/demo.bank"
"$linux/make_test_banks" "$scratch/banks"
runs=0 failures=0

# same PROGRAM ARGS...: the Linux and the Windows program agree.
same() {
  local program=$1
  shift
  local native=$scratch/native wined=$scratch/wine
  set +e
  "$linux/$program" "$@" >"$native.out" 2>"$native.err"
  echo $? >"$native.status"
  wine "$windows/$program.exe" "$@" >"$wined.out" 2>"$wined.err"
  echo $? >"$wined.status"
  set -e
  runs=$((runs + 1))
  for stream in out err status; do
    if ! cmp -s "$native.$stream" "$wined.$stream"; then
      echo "FAILED: $program $* differs on $stream"
      failures=$((failures + 1))
      return
    fi
  done
}

cd "$scratch/banks"
for bank in *.bank; do
  for song in $(seq 0 19); do same tonbrel-musicxml "$song" "$bank"; done
  for first in -l 0 1 19; do same tonbrel "$first" "$bank"; done
  for song in 0 1 19; do same tonbrel-midi "$song" "$bank"; done
done
same tonbrel-musicxml 20 demo.bank
same tonbrel-musicxml 1 missing.bank
echo "$runs runs, $failures differ"
test "$failures" -eq 0
