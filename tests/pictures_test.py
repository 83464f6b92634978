"""Makes the README's pictures again with doc/make-pictures, into a
scratch folder, and checks that each committed picture in doc/ is of the
same size as the one made now, so that a change that moves what a picture
shows is seen; it says how to make them again where one differs.

usage: pictures_test.py SOURCE_DIR BUILD_DIR
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # a test run leaves the source tree as it was
from skips import skip  # noqa: E402

SOURCE, BUILD = sys.argv[1:3]
PICTURES = ["demo-sheet.png", "demo-score.png", "demo-musicxml.png", "web-page.png",
            "web-page-phone.png", "web-page-editing.png"]


def size_of(path):
    """A PNG's width and height, from its IHDR chunk."""
    with open(path, "rb") as picture:
        header = picture.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", header[16:24])


def main():
    for tool in ("chromium", "mscore3", "node"):
        if not shutil.which(tool):
            skip(f"no {tool} to make the pictures with (tests/install-prerequisites test)")
    scratch = tempfile.mkdtemp()
    try:
        subprocess.run([os.path.join(SOURCE, "doc", "make-pictures"), BUILD, scratch], check=True)
        failures = 0
        for name in PICTURES:
            made, kept = size_of(os.path.join(scratch, name)), size_of(os.path.join(SOURCE, "doc", name))
            if made == kept:
                print(f"ok: doc/{name} is {kept[0]} x {kept[1]}, as made now")
            else:
                failures += 1
                print(f"FAILED: doc/{name} is {kept[0]} x {kept[1]}, made now {made[0]} x {made[1]}; "
                      f"doc/make-pictures {BUILD} makes them again")
        print(f"{len(PICTURES) - failures} passed, {failures} failed")
        return 1 if failures else 0
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    sys.exit(main())
