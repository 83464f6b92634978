"""Runs the shell blocks of README.md that are marked runnable (a line
"<!-- runnable -->" before the block), in order, in one scratch folder
that holds a copy of the demo bank as songs.bank, with the built programs
first on PATH, as a user who has installed them would run them.

usage: readme_test.py README BUILD_DIR DEMO_BANK
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

README, BUILD, DEMO_BANK = sys.argv[1:4]
MARK = "<!-- runnable -->\n```sh\n"


def runnable_blocks(text):
    return [match.group(1) for match in re.finditer(re.escape(MARK) + r"(.*?)^```$", text,
                                                    re.DOTALL | re.MULTILINE)]


def main():
    blocks = runnable_blocks(open(README, encoding="utf-8").read())
    if not blocks:
        print(f"no block of {README} is marked runnable")
        return 1
    scratch = tempfile.mkdtemp()
    try:
        shutil.copyfile(DEMO_BANK, os.path.join(scratch, "songs.bank"))
        environment = dict(os.environ, PATH=os.path.abspath(BUILD) + os.pathsep + os.environ["PATH"])
        failures = 0
        for block in blocks:
            result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", block], cwd=scratch,
                                    env=environment, capture_output=True, timeout=120)
            status = "ok" if result.returncode == 0 else f"FAILED ({result.returncode})"
            print(f"{status}: {block.splitlines()[0]}")
            if result.returncode != 0:
                failures += 1
                print(result.stderr.decode(errors="replace"))
        print(f"{len(blocks) - failures} passed, {failures} failed")
        return 1 if failures else 0
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    sys.exit(main())
