"""How the process tests skip where a tool, a right or ../shared is
missing: with the reason, and exit status 77, which ctest reports as
skipped. In CI (CI=true), where every test must run, a skip is a failure."""

import os
import sys

IN_CI = os.environ.get("CI") == "true"


def skip(reason):
    """Skips the whole run."""
    print(f"{'not skipped in CI' if IN_CI else 'skipped'}: {reason}")
    sys.exit(1 if IN_CI else 77)


def skip_test(case, reason):
    """Skips one unittest case."""
    if IN_CI:
        case.fail(f"not skipped in CI: {reason}")
    case.skipTest(reason)
