#!/usr/bin/env bash
# Builds the coverage preset, runs every test, and prints the branch
# coverage of the product's folders, from gcovr: each file that has a
# branch left untaken, with the lines of those branches, then the totals
# of lines and branches. Branches that the compiler adds for exceptions,
# which the product does not use, are left out of the count. The kill
# tests stop programs with SIGKILL at random points, now and then while
# one writes its counts at its exit: gcov then gives a line a negative
# count, which gcovr skips with a report rather than ending the run.
#
# usage: tests/coverage.sh
set -euo pipefail
cd "$(dirname "$0")/.."
find build/coverage -name '*.gcda' -delete 2>/dev/null || true
cmake --workflow --preset coverage
gcovr --root . --object-directory build/coverage \
  --filter '(bank|cli|list|midi|musicxml|page|reader|sheet|util)/' --exclude '.*_test\.cc' \
  --exclude-throw-branches --exclude-unreachable-branches --print-summary \
  --gcov-ignore-parse-errors \
  --branches --sort-percentage | grep -v -e ' 100%' -e ' --%'
