#!/usr/bin/env bash
# Runs the Windows programs under wine and the Linux programs on every test
# bank and the demo bank, and checks that both write the same bytes, the
# same messages and the same status: every song of every bank for
# tonbrel-musicxml, the list and a few songs for the others; and that
# tonbrel-import writes the same bank from each real score in
# ../shared/musicxml-samples and MIDI file in ../shared/midi-samples, where
# those folders are, and from every song's own score and MIDI file.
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
# A run that wine itself failed to start or to finish is run once more:
# one with wine's own "wine client error", or one that failed with no
# message, which the programs never do. The caller keeps one wine server
# for every run (wineserver -p).
wine_failed() {  # wine_failed STATUS ERR
  grep -q "^wine client error" "$2" || { [ "$1" -eq 1 ] && [ ! -s "$2" ]; }
}

run_wine() {  # run_wine OUT ERR PROGRAM ARGS...
  local out=$1 err=$2
  shift 2
  for attempt in 1 2; do
    wine "$@" >"$out" 2>"$err"
    local status=$?
    wine_failed "$status" "$err" || break
  done
  return $status
}

# same PROGRAM ARGS...: the Linux and the Windows program agree.
same() {
  local program=$1
  shift
  local native=$scratch/native wined=$scratch/wine
  set +e
  "$linux/$program" "$@" >"$native.out" 2>"$native.err"
  echo $? >"$native.status"
  run_wine "$wined.out" "$wined.err" "$windows/$program.exe" "$@"
  echo $? >"$wined.status"
  set -e
  runs=$((runs + 1))
  for stream in out err status; do
    if ! cmp -s "$native.$stream" "$wined.$stream"; then
      echo "FAILED: $program $* differs on $stream:" \
        "$(wc -c <"$native.out") bytes, status $(cat "$native.status") on Linux;" \
        "$(wc -c <"$wined.out") bytes, status $(cat "$wined.status") under wine;" \
        "$(head -c 200 "$wined.err")"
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
# same_book BANK: both tonbrel-books write the same folder, message and
# status.
same_book() {
  local bank=$1 native=$scratch/native-book wined=$scratch/wine-book
  rm -rf "$native" "$wined"
  set +e
  "$linux/tonbrel-book" "$bank" "$native" 2>"$native.err"
  echo $? >"$native.status"
  for attempt in 1 2; do
    rm -rf "$wined"
    wine "$windows/tonbrel-book.exe" "$bank" "$wined" 2>"$wined.err"
    local status=$?
    echo $status >"$wined.status"
    wine_failed "$status" "$wined.err" || break
  done
  set -e
  runs=$((runs + 1))
  if ! diff -r "$native" "$wined" >/dev/null || ! cmp -s "$native.err" "$wined.err" ||
    ! cmp -s "$native.status" "$wined.status"; then
    echo "FAILED: tonbrel-book $bank differs"
    failures=$((failures + 1))
  fi
}
for bank in *.bank; do same_book "$bank"; done

# same_import SCORE: both tonbrel-imports write the same bank, message and
# status from the score, into song 5 of a copy of the demo bank.
same_import() {
  local score=$1 native=$scratch/native.bank wined=$scratch/wine.bank
  cp "$scratch/banks/demo.bank" "$native"
  cp "$scratch/banks/demo.bank" "$wined"
  set +e
  "$linux/tonbrel-import" 5 "$score" "$native" 2>"$native.err"
  echo $? >"$native.status"
  run_wine "$scratch/wine.out" "$wined.err" "$windows/tonbrel-import.exe" 5 "$score" "$wined"
  echo $? >"$wined.status"
  set -e
  runs=$((runs + 1))
  if ! cmp -s "$native" "$wined" || ! cmp -s "$native.err" "$wined.err" ||
    ! cmp -s "$native.status" "$wined.status"; then
    echo "FAILED: tonbrel-import $score differs: $(head -c 200 "$wined.err")"
    failures=$((failures + 1))
  fi
}
mkdir "$scratch/scores"
samples=$source_dir/../shared/musicxml-samples
if [ -d "$samples" ]; then
  cp "$samples"/*/* "$scratch/scores/"
fi
midi_samples=$source_dir/../shared/midi-samples
if [ -d "$midi_samples" ]; then
  cp "$midi_samples"/*.mid "$scratch/scores/"
fi
for song in $(seq 0 19); do
  "$linux/tonbrel-musicxml" "$song" largest.bank >"$scratch/scores/largest-$song.musicxml"
  "$linux/tonbrel-midi" "$song" largest.bank >"$scratch/scores/largest-$song.mid"
done
cd "$scratch/scores"
for score in *; do same_import "$score"; done
cd "$scratch/banks"

same tonbrel-musicxml 20 demo.bank
same tonbrel-musicxml 1 missing.bank
echo "$runs runs, $failures differ"
test "$failures" -eq 0
