#!/usr/bin/env bash
# Builds the coverage preset, runs every test, and prints the line and
# branch coverage of the product's folders, from gcovr. Branches that the
# compiler adds for exceptions, which the product does not use, are left
# out of the count.
#
# usage: tests/coverage.sh
set -euo pipefail
cd "$(dirname "$0")/.."
find build/coverage -name '*.gcda' -delete 2>/dev/null || true
cmake --workflow --preset coverage
gcovr --root . --object-directory build/coverage \
  --filter '(bank|cli|list|midi|musicxml|page|reader|sheet|util)/' --exclude '.*_test\.cc' \
  --exclude-throw-branches --exclude-unreachable-branches --print-summary \
  --sort-percentage | tail -n 40
