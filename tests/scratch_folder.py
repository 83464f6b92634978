"""A scratch folder for a process test: files written into it, and copies
of a demo bank to hand to the programs, never the source tree's own.
"""

import os
import tempfile


class Folder:
    def __init__(self, demo_bank):
        self.path = tempfile.mkdtemp()
        self.demo_bank = demo_bank

    def file(self, name, content=None):
        path = os.path.join(self.path, name)
        if content is not None:
            with open(path, "wb") as out:
                out.write(content)
        return path

    def demo(self, name="songs.bank"):
        with open(self.demo_bank, "rb") as bank:
            return self.file(name, bank.read())
