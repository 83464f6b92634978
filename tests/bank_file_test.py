"""Runs the built tonbrel-import and tonbrel-book as processes against what
a bank's file and folder can be, on a tmpfs where root can mount one, and
checks the files they leave with the file system's own calls.

usage: bank_file_test.py KIND BUILD_DIR DEMO_BANK

KIND is one of:
  files  a FIFO or a device as the bank, a link or other files planted at
         its lock, a read-only bank, a bank of two hard links, the owner and
         mode of a bank, a folder that fails to flush after the rename, a
         lock held by another import, and what killed imports left;
  kills  imports and songbooks killed with SIGKILL at random points: the
         bank is the old or the new bytes, the songbook is absent or whole,
         and the next run leaves nothing behind.
"""

import fcntl
import os
import random
import shutil
import signal
import stat
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True  # a test run leaves the source tree as it was
import scratch_folder  # noqa: E402
from skips import skip_test  # noqa: E402

KIND, BUILD, DEMO_BANK = sys.argv[1:4]
IMPORT = os.path.join(BUILD, "tonbrel-import")
FAILING_FLUSH = os.path.join(BUILD, "tonbrel_import_failing_flush")
BOOK = os.path.join(BUILD, "tonbrel-book")
MUSICXML = os.path.join(BUILD, "tonbrel-musicxml")
KILLS = 100  # of each program
# A bank may hold bytes after its image: a larger one keeps the write
# and its flush long enough for the kills to land in them too.
AFTER_THE_BANK = bytes(range(256)) * 8192
SCORE = subprocess.run([MUSICXML, "0", DEMO_BANK], capture_output=True, check=True).stdout


def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, timeout=60, **kwargs)


class Folder(scratch_folder.Folder):
    """A tmpfs mounted for the test where the process may mount one, else
    a temporary folder; removed at the end."""

    def __init__(self, test):
        super().__init__(DEMO_BANK)
        self.mounted = os.geteuid() == 0 and run(
            "mount", "-t", "tmpfs", "-o", "size=64m", "tmpfs", self.path).returncode == 0
        test.addCleanup(self.remove)

    def remove(self):
        if self.mounted:
            run("umount", self.path)
        shutil.rmtree(self.path, ignore_errors=True)

    def names(self):
        return sorted(os.listdir(self.path))


def read(path):
    with open(path, "rb") as file:
        return file.read()


class FileTest(unittest.TestCase):
    def setUp(self):
        self.folder = Folder(self)
        self.demo = read(DEMO_BANK)
        self.score = self.folder.file("score.musicxml", SCORE)
        self.bank = self.folder.file("songs.bank", self.demo)
        # What a good import into slot 5 gives, in a folder of its own.
        other = Folder(self)
        expected = other.file("songs.bank", self.demo)
        self.assertEqual(run(IMPORT, "5", self.score, expected).returncode, 0)
        self.imported = read(expected)

    def assert_refused(self, result, message):
        self.assertEqual((result.returncode, result.stderr.decode()), (1, message))

    def test_what_is_no_regular_file_is_refused_at_once_and_left_alone(self):
        fifo = self.folder.file("fifo.bank")
        os.mkfifo(fifo)
        paths = [fifo, self.folder.path]
        if os.geteuid() == 0:
            device = self.folder.file("null.bank")
            os.mknod(device, stat.S_IFCHR | 0o666, os.makedev(1, 3))
            paths.append(device)
        for path in paths:
            with self.subTest(path=os.path.basename(path)):
                self.assert_refused(run(IMPORT, "5", self.score, path),
                                    f"tonbrel-import: {path}: the bank is not a regular file\r\n")
                self.assertFalse(os.path.exists(path + ".lock"))

    def test_no_link_or_other_file_at_the_lock_is_followed_or_opened(self):
        lock = self.bank + ".lock"
        planted = self.folder.file("planted")
        # Each plants its file at the lock, and says whether `planted` is then
        # there.
        cases = [("link to nothing", lambda: os.symlink(planted, lock), False),
                 ("link to a file", lambda: (open(planted, "wb").close(), os.symlink(planted, lock)), True),
                 ("hard link", lambda: (open(planted, "wb").close(), os.link(planted, lock)), True),
                 ("fifo", lambda: os.mkfifo(lock), False),
                 ("folder", lambda: os.mkdir(lock), False)]
        for name, plant, planted_there in cases:
            with self.subTest(lock=name):
                plant()
                self.assert_refused(
                    run(IMPORT, "5", self.score, self.bank),
                    f"tonbrel-import: {lock}: the lock is a link or no regular file of its own, "
                    "and is never opened\r\n")
                self.assertEqual(read(self.bank), self.demo)
                self.assertEqual(os.path.exists(planted), planted_there)
                if os.path.isdir(lock) and not os.path.islink(lock):
                    os.rmdir(lock)
                else:
                    os.remove(lock)
                if os.path.exists(planted):
                    self.assertEqual(read(planted), b"")
                    os.remove(planted)

    def test_a_read_only_or_linked_bank_is_refused_unless_links_may_break(self):
        os.chmod(self.bank, 0o444)
        self.assert_refused(run(IMPORT, "5", self.score, self.bank),
                            f"tonbrel-import: {self.bank}: the bank is read-only\r\n")
        self.assertEqual(read(self.bank), self.demo)
        os.chmod(self.bank, 0o644)
        second = self.folder.file("second.bank")
        os.link(self.bank, second)
        self.assert_refused(
            run(IMPORT, "5", self.score, self.bank),
            f"tonbrel-import: {self.bank}: the bank has 2 hard links, and replacing it "
            "would split them (--break-links replaces it all the same)\r\n")
        self.assertEqual(read(self.bank), self.demo)
        result = run(IMPORT, "--break-links", "5", self.score, self.bank)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(read(self.bank), self.imported)
        self.assertEqual(read(second), self.demo)

    def test_the_bank_keeps_its_owner_group_and_mode(self):
        if os.geteuid() != 0:
            skip_test(self, "giving a file to another owner needs root")
        os.chown(self.bank, 1234, 5678)
        os.chmod(self.bank, 0o640)
        self.assertEqual(run(IMPORT, "5", self.score, self.bank).returncode, 0)
        for path in (self.bank, self.bank + ".lock"):
            status = os.stat(path)
            self.assertEqual((status.st_uid, status.st_gid), (1234, 5678), path)
        self.assertEqual(stat.S_IMODE(os.stat(self.bank).st_mode), 0o640)

    def test_a_folder_that_fails_to_flush_after_the_rename_is_status_2(self):
        result = run(FAILING_FLUSH, "5", self.score, self.bank)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.decode(),
                         f"tonbrel-import: {self.bank}: written, but its folder could not be "
                         "flushed: Input/output error\r\n")
        self.assertEqual(read(self.bank), self.imported)
        self.assertEqual(self.folder.names(), ["score.musicxml", "songs.bank", "songs.bank.lock"])

    def test_a_lock_held_by_another_is_waited_for_and_said_once(self):
        with open(self.bank + ".lock", "wb") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            waiting = subprocess.Popen([IMPORT, "5", self.score, self.bank],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            said = waiting.stderr.readline().decode()
            self.assertEqual(said, f"tonbrel-import: waiting for {self.bank}.lock\r\n")
            self.assertEqual(read(self.bank), self.demo)
            fcntl.flock(lock, fcntl.LOCK_UN)
        out, err = waiting.communicate(timeout=60)
        self.assertEqual((waiting.returncode, out, err), (0, b"", b""))
        self.assertEqual(read(self.bank), self.imported)

    def test_what_killed_imports_left_is_removed_and_nothing_else(self):
        left = [".songs.bank.tonbrel-new-" + letters for letters in ("Ab3xYz", "000000")]
        kept = [".other.bank.tonbrel-new-Ab3xYz", ".songs.bank.tonbrel-new-short", "songs.bank.Ab3xYz"]
        for name in left + kept:
            self.folder.file(name, self.demo)
        self.assertEqual(run(IMPORT, "5", self.score, self.bank).returncode, 0)
        self.assertEqual(self.folder.names(),
                         sorted(kept + ["score.musicxml", "songs.bank", "songs.bank.lock"]))


def kill_at(command, delay):
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(delay)
    process.send_signal(signal.SIGKILL)
    process.wait()


def seconds_of(command, before=lambda: None):
    """The longest of three whole runs."""
    longest = 0
    for _ in range(3):
        before()
        start = time.monotonic()
        subprocess.run(command, check=True, capture_output=True)
        longest = max(longest, time.monotonic() - start)
    return longest


class KillTest(unittest.TestCase):
    def setUp(self):
        self.folder = Folder(self)
        self.random = random.Random(25)

    def test_a_killed_import_leaves_the_old_or_the_new_bank_and_nothing_behind(self):
        old = read(DEMO_BANK) + AFTER_THE_BANK
        score = self.folder.file("score.musicxml", SCORE)
        bank = self.folder.file("songs.bank", old)
        command = [IMPORT, "5", score, bank]
        subprocess.run(command, check=True)
        new = read(bank)
        self.assertNotEqual(new, old)
        longest = seconds_of(command, lambda: self.folder.file("songs.bank", old))
        for kill in range(KILLS):
            self.folder.file("songs.bank", old)
            kill_at(command, self.random.uniform(0, longest))
            after = read(bank)
            self.assertIn(after, (old, new), f"kill {kill}")
            subprocess.run(command, check=True)
            self.assertEqual(read(bank), new)
            self.assertEqual(self.folder.names(), ["score.musicxml", "songs.bank", "songs.bank.lock"])

    def test_a_killed_songbook_is_absent_or_whole_and_the_next_leaves_nothing(self):
        bank = self.folder.file("songs.bank", read(DEMO_BANK))
        target = self.folder.file("book")
        command = [BOOK, bank, target]
        subprocess.run(command, check=True)
        whole = {name: read(os.path.join(target, name)) for name in os.listdir(target)}
        longest = seconds_of(command, lambda: shutil.rmtree(target))
        shutil.rmtree(target)
        for kill in range(KILLS):
            kill_at(command, self.random.uniform(0, longest))
            if os.path.exists(target):
                made = {name: read(os.path.join(target, name)) for name in os.listdir(target)}
                self.assertEqual(made, whole, f"kill {kill}")
                shutil.rmtree(target)
            subprocess.run(command, check=True)
            self.assertEqual(self.folder.names(), ["book", "songs.bank"], f"kill {kill}")
            shutil.rmtree(target)


if __name__ == "__main__":
    tests = {"files": FileTest, "kills": KillTest}
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(tests[KIND])
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
