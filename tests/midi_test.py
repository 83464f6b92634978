"""Runs the built tonbrel-midi as a process and reads what it writes with a
real MIDI library (mido), against notes worked out here, independently of
the program, from the bank's own bytes.

usage: midi_test.py PROGRAM DEMO_BANK
Exits 77 (skipped) when mido is missing.
"""

import os
import pty
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # a test run leaves the source tree as it was
from bank_songs import SEMITONES, TEMPO_BPM, VELOCITIES, TEMPO, VOLUMES, Song, signed  # noqa: E402
from skips import skip  # noqa: E402

try:
    import mido
except ImportError:
    skip("no mido (apt-get install python3-mido, and run Debian's /usr/bin/python3)")

PROGRAM = sys.argv[1]
DEMO_BANK = sys.argv[2]

def absolute(track):
    tick = 0
    for message in track:
        tick += message.time
        yield tick, message


def read_chunks(data):
    chunks, at = [], 0
    while at < len(data):
        kind, length = data[at:at + 4], int.from_bytes(data[at + 4:at + 8], "big")
        chunks.append((kind, data[at + 8:at + 8 + length]))
        at += 8 + length
    return chunks, at


class MidiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        cls.bank_path = os.path.join(cls.dir, "demo.bank")
        shutil.copy(DEMO_BANK, cls.bank_path)
        with open(cls.bank_path, "rb") as f:
            cls.bank = f.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def run_program(self, args, stdout=None):
        out_path = os.path.join(self.dir, "out.mid")
        with open(out_path, "wb") as out:
            result = subprocess.run([PROGRAM] + args, stdout=stdout or out,
                                    stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
        with open(out_path, "rb") as f:
            return f.read(), result.stderr, result.returncode

    def song_file(self, index):
        data, err, status = self.run_program([str(index), self.bank_path])
        self.assertEqual((err, status), (b"", 0))
        path = os.path.join(self.dir, f"song{index}.mid")
        with open(path, "wb") as f:
            f.write(data)
        return data, mido.MidiFile(path)

    def test_chunks_and_ends_of_track(self):
        for index in (0, 1, 2, 3):
            data, _ = self.song_file(index)
            chunks, end = read_chunks(data)
            self.assertEqual(end, len(data))
            self.assertEqual(chunks[0], (b"MThd", bytes([0, 1, 0, 4, 1, 0xE0])))
            self.assertEqual([kind for kind, _ in chunks[1:]], [b"MTrk"] * 4)
            for _, body in chunks[1:]:
                self.assertEqual(body[-3:], b"\xff\x2f\x00")
                self.assertEqual(body.count(b"\xff\x2f\x00"), 1)

    def test_conductor_track(self):
        for index in (0, 1, 2, 3):
            song = Song(self.bank, index)
            _, midi = self.song_file(index)
            self.assertEqual(midi.type, 1)
            self.assertEqual(midi.ticks_per_beat, 480)
            self.assertEqual(len(midi.tracks), 4)
            meta = list(absolute(midi.tracks[0]))
            self.assertTrue(all(tick == 0 for tick, _ in meta[:-1]))
            name, tempo, time, *rest = [m for _, m in meta]
            self.assertEqual(name.type, "track_name")
            self.assertEqual(name.name.encode("latin-1"), song.name())
            bpm = TEMPO_BPM.get(signed(song.r[TEMPO]), 120)
            self.assertEqual(tempo.tempo, round(60_000_000 / bpm))
            self.assertEqual((time.numerator, time.denominator,
                              time.clocks_per_click, time.notated_32nd_notes_per_beat),
                             (4, 4, 24, 8))
            self.assertEqual(meta[-1][1].type, "end_of_track")
            self.assertEqual(meta[-1][0], song.expected_notes(0)[1])

    def test_key_signatures_of_the_demo_songs(self):
        keys = {}
        for index in (0, 1, 2, 3):
            _, midi = self.song_file(index)
            keys[index] = [m.key for m in midi.tracks[0] if m.type == "key_signature"]
        # No key bytes: C major; fa sharp: G major; si flat: F major.
        self.assertEqual(keys, {0: ["C"], 1: ["G"], 2: ["F"], 3: ["C"]})

    def test_every_note_of_the_demo_songs(self):
        for index in (0, 1, 2):
            song = Song(self.bank, index)
            _, midi = self.song_file(index)
            self.assertGreater(sum(len(song.expected_notes(p)[0]) for p in range(3)), 40)
            for part in range(3):
                track = midi.tracks[part + 1]
                self.assertEqual(track[0].type, "track_name")
                self.assertEqual(track[0].name, f"Part {part + 1}")
                velocity = VELOCITIES.get(signed(song.r[VOLUMES + part]), 80)
                notes, started = [], {}
                last_tick, last_on = -1, False
                for tick, m in absolute(track):
                    if m.type in ("note_on", "note_off"):
                        self.assertEqual(m.channel, part)
                        self.assertGreaterEqual(tick, last_tick)
                        if tick == last_tick and last_on:
                            self.assertEqual(m.type, "note_on", "a note-off after a note-on")
                        last_tick, last_on = tick, m.type == "note_on"
                    if m.type == "note_on":
                        self.assertEqual(m.velocity, velocity)
                        started[m.note] = tick
                    elif m.type == "note_off":
                        self.assertEqual(m.velocity, 64)
                        notes.append((started.pop(m.note), tick, m.note))
                expected, end = song.expected_notes(part)
                self.assertEqual(sorted(notes), sorted(expected), f"song {index} part {part + 1}")
                self.assertEqual(list(absolute(track))[-1][0], end)

    def test_the_first_notes_of_twinkle(self):
        _, midi = self.song_file(1)
        keys = [m.note for m in midi.tracks[1] if m.type == "note_on"][:7]
        self.assertEqual(keys, [67, 67, 74, 74, 76, 76, 74])  # G G D D E E D

    def test_every_error_row(self):
        missing = os.path.join(self.dir, "missing")
        empty = os.path.join(self.dir, "empty")
        open(empty, "wb").close()
        usage = b"usage: tonbrel-midi song_No melbank_file\r\n"
        cases = [
            ([], usage),
            (["1"], usage),
            (["1", self.bank_path, "x"], usage),
            (["1x", self.bank_path], usage),
            (["-l", self.bank_path], usage),
            (["", self.bank_path], usage),
            (["20", missing], b"tonbrel-midi: song number is 0 to 19\r\n"),
            (["9" * 20, missing], b"tonbrel-midi: song number is 0 to 19\r\n"),
            (["1", missing], f"tonbrel-midi: {missing}: No such file or directory\r\n".encode()),
            (["1", empty], f"tonbrel-midi: {empty}: invalid data structure\r\n".encode()),
        ]
        for args, message in cases:
            out, err, status = self.run_program(args)
            self.assertEqual((out, err, status), (b"", message, 1), args)
        out, err, status = self.run_program(["1", self.bank_path], stdout=subprocess.DEVNULL)
        self.assertEqual((err, status), (b"", 0))

    def test_a_terminal_gets_no_binary_data(self):
        main_end, terminal = pty.openpty()
        try:
            result = subprocess.run([PROGRAM, "1", os.path.join(self.dir, "missing")],
                                    stdout=terminal, stderr=subprocess.PIPE)
        finally:
            os.close(terminal)
            os.close(main_end)
        self.assertEqual(result.stderr,
                         b"tonbrel-midi: standard output is a terminal; redirect it to a file\r\n")
        self.assertEqual(result.returncode, 1)

    def test_a_full_disk_is_reported(self):
        with open("/dev/full", "wb") as full:
            result = subprocess.run([PROGRAM, "1", self.bank_path], stdout=full,
                                    stderr=subprocess.PIPE)
        self.assertEqual(result.stderr, b"tonbrel-midi: write error: No space left on device\r\n")
        self.assertEqual(result.returncode, 1)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
