"""Runs the built tonbrel-edit as a process on copies of the demo bank and
of the test banks, and checks the banks that it leaves with the file
system's own calls and the format's literal offsets.

usage: edit_test.py BUILD_DIR DEMO_BANK

show and then notes with each part's line gives every song of every test
bank back byte for byte; a full disk, a read-only folder, a held lock, a
symbolic link and a bank's mode; each refusal leaves the bank and its
folder as they were.
"""

import fcntl
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # a test run leaves the source tree as it was
from skips import skip_test  # noqa: E402

BUILD, DEMO_BANK = sys.argv[1:3]
EDIT = os.path.join(BUILD, "tonbrel-edit")
MAKE_TEST_BANKS = os.path.join(BUILD, "make_test_banks")
RECORD_START, RECORD_SIZE, NAME, TEMPO, COUNT = 32, 1684, 4, 100, 132


def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, timeout=120, **kwargs)


def read(path):
    with open(path, "rb") as file:
        return file.read()


def record(song):
    return RECORD_START + RECORD_SIZE * song


class Folder:
    def __init__(self, test):
        self.path = tempfile.mkdtemp()
        test.addCleanup(shutil.rmtree, self.path, ignore_errors=True)

    def file(self, name):
        return os.path.join(self.path, name)

    def demo(self, name="songs.bank"):
        path = self.file(name)
        shutil.copyfile(DEMO_BANK, path)
        return path


class RoundTripTest(unittest.TestCase):
    def test_show_then_notes_gives_every_song_of_every_bank_back(self):
        folder = Folder(self)
        banks = folder.file("banks")
        os.mkdir(banks)
        subprocess.run([MAKE_TEST_BANKS, banks], check=True)
        paths = [DEMO_BANK] + [os.path.join(banks, n) for n in sorted(os.listdir(banks))]
        for path in paths:
            with self.subTest(bank=os.path.basename(path)):
                bank = folder.file("work.bank")
                shutil.copyfile(path, bank)
                before = read(bank)
                for song in range(20):
                    shown = run(EDIT, bank, "show", str(song))
                    self.assertEqual((shown.returncode, shown.stderr), (0, b""))
                    lines = shown.stdout.decode().split("\r\n")
                    command = [EDIT, bank]
                    for part in (1, 2, 3):
                        prefix = f"part {part}:"
                        line = next(l for l in lines if l.startswith(prefix))
                        command += ["notes", str(song), str(part), line[len(prefix):].strip(), "--"]
                    result = run(*command[:-1])
                    self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertEqual(read(bank), before)


class FileTest(unittest.TestCase):
    def setUp(self):
        self.folder = Folder(self)
        self.bank = self.folder.demo()
        self.demo = read(DEMO_BANK)

    def assert_refused(self, result, message, bank=None):
        self.assertEqual((result.returncode, result.stdout, result.stderr.decode()), (1, b"", message))
        self.assertEqual(read(bank or self.bank), self.demo)

    def test_an_edit_writes_its_fields_and_keeps_the_bytes_after_the_bank(self):
        after = bytes(range(256)) * 4
        with open(self.bank, "ab") as bank:
            bank.write(after)
        result = run(EDIT, self.bank, "name", "7", "Ode", "--", "tempo", "7", "10", "--", "steps", "7", "16")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        expected = bytearray(self.demo + after)
        expected[record(7) + NAME:record(7) + 100] = b"Ode" + bytes(93)
        expected[record(7) + TEMPO] = 10
        expected[record(7) + COUNT:record(7) + COUNT + 2] = (16).to_bytes(2, "little")
        self.assertEqual(read(self.bank), bytes(expected))
        self.assertEqual(sorted(os.listdir(self.folder.path)), ["songs.bank", "songs.bank.lock"])

    def test_the_bank_keeps_its_mode_and_a_link_to_it_stays_a_link(self):
        os.chmod(self.bank, 0o640)
        link = self.folder.file("link.bank")
        os.symlink(self.bank, link)
        self.assertEqual(run(EDIT, link, "clear", "0").returncode, 0)
        self.assertTrue(os.path.islink(link))
        self.assertEqual(stat.S_IMODE(os.stat(self.bank).st_mode), 0o640)
        self.assertEqual(read(self.bank)[record(0) + NAME], 0)
        self.assertEqual(read(self.bank)[record(1):], self.demo[record(1):])

    def test_a_lock_held_by_another_is_waited_for_and_said_once(self):
        with open(self.bank + ".lock", "wb") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            waiting = subprocess.Popen([EDIT, self.bank, "clear", "1"],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            said = waiting.stderr.readline().decode()
            self.assertEqual(said, f"tonbrel-edit: waiting for {self.bank}.lock\r\n")
            self.assertEqual(read(self.bank), self.demo)
            fcntl.flock(lock, fcntl.LOCK_UN)
        out, err = waiting.communicate(timeout=60)
        self.assertEqual((waiting.returncode, out, err), (0, b"", b""))
        self.assertNotEqual(read(self.bank), self.demo)

    def test_shows_alone_read_a_read_only_bank_and_take_no_lock(self):
        os.chmod(self.bank, 0o444)
        result = run(EDIT, self.bank, "show", "1", "--", "show", "2")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertTrue(result.stdout.startswith(b"song 1\r\nname: Twinkle"))
        self.assertEqual(sorted(os.listdir(self.folder.path)), ["songs.bank"])
        self.assert_refused(run(EDIT, self.bank, "clear", "1"),
                            f"tonbrel-edit: {self.bank}: the bank is read-only\r\n")

    def test_a_missing_bank_is_refused_and_nothing_is_made(self):
        missing = self.folder.file("missing.bank")
        result = run(EDIT, missing, "name", "0", "x")
        self.assertEqual((result.returncode, result.stderr.decode()),
                         (1, f"tonbrel-edit: {missing}: No such file or directory\r\n"))
        self.assertEqual(sorted(os.listdir(self.folder.path)), ["songs.bank"])

    def test_a_full_disk_or_a_read_only_folder_leaves_the_bank_as_it_was(self):
        if os.geteuid() != 0:
            skip_test(self, "mounting a tmpfs needs root")
        for options, message in (("size=48k", "No space left on device"), ("ro", "Read-only file system")):
            with self.subTest(options=options):
                mount = self.folder.file("mount-" + options.replace("=", ""))
                os.mkdir(mount)
                if run("mount", "-t", "tmpfs", "-o", "size=48k", "tmpfs", mount).returncode != 0:
                    skip_test(self, "cannot mount a tmpfs here")
                try:
                    bank = os.path.join(mount, "songs.bank")
                    shutil.copyfile(DEMO_BANK, bank)
                    open(bank + ".lock", "wb").close()
                    if options == "ro":
                        run("mount", "-o", "remount,ro", mount, check=True)
                    result = run(EDIT, bank, "notes", "5", "1", "do4 re4 mi4")
                    self.assert_refused(result, f"tonbrel-edit: {bank}: {message}\r\n", bank)
                    self.assertEqual(sorted(os.listdir(mount)), ["songs.bank", "songs.bank.lock"])
                finally:
                    run("umount", mount)


if __name__ == "__main__":
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
