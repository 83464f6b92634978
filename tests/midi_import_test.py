"""Runs the built tonbrel-import as a process on MIDI files that nobody here
wrote and on the files that tonbrel-midi writes, and checks the banks with
tools that share none of its code.

usage: midi_import_test.py KIND BUILD_DIR DEMO_BANK MUSICXML_SAMPLES MIDI_SAMPLES

KIND is one of:
  samples     every MIDI file that MuseScore 3 wrote from a MusicXML sample
              imports to the notes (read back by mido, in quarters) that
              the sample's own MusicXML import gives;
  round-trip  every song of the demo bank, through tonbrel-midi and back
              into its slot, gives the bank byte for byte but for what a
              MIDI file does not carry; every song of every test bank gives
              back the MIDI file that it came from, but for a name or tempo
              code that a MIDI file cannot give back;
  program     a MIDI file under any name, a dry run, --grid and --strict,
              and hostile files refused with the bank unchanged.
Exits 77 (skipped), saying why, when mido or the samples are missing.
"""

import fractions
import io
import os
import re
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # a test run leaves the source tree as it was
import scratch_folder  # noqa: E402
from bank_songs import (RECORD_SIZE, RECORD_START, STEPS, TEMPO as TEMPO_CODE,  # noqa: E402
                        TEMPO_BPM, VOLUMES)
from skips import skip  # noqa: E402

KIND, BUILD, DEMO_BANK, MUSICXML_SAMPLES, MIDI_SAMPLES = sys.argv[1:6]
IMPORT = os.path.join(BUILD, "tonbrel-import")
MIDI = os.path.join(BUILD, "tonbrel-midi")
# The tone selectors' offsets in a record, which bank_songs has no need of.
TONE_A, TONE_B = 112, 116
TABLE_CODES = tuple(TEMPO_BPM)
# The samples' README: the MusicXML sample that each MIDI file was made from.
SAMPLES = {
    "01b-Pitches-Intervals": "as-written/01b-Pitches-Intervals.xml",
    "01c-Pitches-NoVoiceElement": "as-written/01c-Pitches-NoVoiceElement.xml",
    "03c-Rhythm-DivisionChange": "as-written/03c-Rhythm-DivisionChange.xml",
    "11a-TimeSignatures": "as-written/11a-TimeSignatures.xml",
    "13a-KeySignatures": "as-written/13a-KeySignatures.xml",
    "21a-Chord-Basic": "refused/21a-Chord-Basic.xml",
    "23c-Tuplet-Display-NonStandard": "as-written/23c-Tuplet-Display-NonStandard.xml",
    "31a-Directions": "as-written/31a-Directions.xml",
    "33b-Spanners-Tie": "as-written/33b-Spanners-Tie.xml",
    "41a-MultiParts-Partorder": "refused/41a-MultiParts-Partorder.xml",
    "61a-Lyrics": "as-written/61a-Lyrics.xml",
    "90a-Compressed-MusicXML": "as-written/90a-Compressed-MusicXML.mxl",
}


def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, **kwargs)


def record(bank, song):
    return bank[RECORD_START + song * RECORD_SIZE:][:RECORD_SIZE]


def Folder():
    return scratch_folder.Folder(DEMO_BANK)


def song_step(source, song):
    """The step of the song that importing `source` gives, in quarters."""
    summary = run(IMPORT, "--dry-run", str(song), source, "unused.bank").stdout.decode()
    return fractions.Fraction(re.search(r"^step: (\S+) quarter", summary, re.M).group(1))


def played_notes(bank, song, step):
    """Each part's notes by mido, as (onset, length) in quarters and key."""
    import mido
    midi = mido.MidiFile(file=io.BytesIO(run(MIDI, str(song), bank).stdout))
    quarters = step / midi.ticks_per_beat
    parts = []
    for track in midi.tracks[1:]:
        now, starts, notes = 0, {}, []
        for message in track:
            now += message.time
            if message.type == "note_on" and message.velocity > 0:
                starts[message.note] = now
            elif message.type in ("note_on", "note_off"):
                onset = starts.pop(message.note)
                notes.append((onset * quarters, (now - onset) * quarters, message.note))
        parts.append(notes)
    return parts


class SampleTest(unittest.TestCase):
    def test_every_sample_plays_the_notes_of_its_musicxml_import(self):
        folder = Folder()
        for name, score in SAMPLES.items():
            with self.subTest(sample=name):
                midi_file = os.path.join(MIDI_SAMPLES, name + ".mid")
                score = os.path.join(MUSICXML_SAMPLES, score)
                from_midi, from_score = folder.demo("midi.bank"), folder.demo("score.bank")
                for source, bank in ((midi_file, from_midi), (score, from_score)):
                    result = run(IMPORT, "5", source, bank)
                    self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(played_notes(from_midi, 5, song_step(midi_file, 5)),
                                 played_notes(from_score, 5, song_step(score, 5)))

    def test_a_sample_says_what_it_changed(self):
        folder = Folder()
        cases = {
            "31a-Directions": "the tempo changes after the first are dropped",
            "41a-MultiParts-Partorder": "the song leaves out 4: track 5 channel 4",
            "21a-Chord-Basic": "a chord keeps its top note",
        }
        for name, warning in cases.items():
            with self.subTest(sample=name):
                midi_file = os.path.join(MIDI_SAMPLES, name + ".mid")
                result = run(IMPORT, "5", midi_file, folder.demo())
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(warning, result.stderr.decode())


def test_banks(folder):
    made = os.path.join(folder.path, "banks")
    os.mkdir(made)
    run(os.path.join(BUILD, "make_test_banks"), made, check=True)
    return {name[:-5]: os.path.join(made, name) for name in sorted(os.listdir(made))}


def round_trip(bank, song, folder):
    """The bank after `song`'s MIDI file went back into its slot."""
    midi_file = folder.file("song.mid", run(MIDI, str(song), bank).stdout)
    result = run(IMPORT, str(song), midi_file, bank)
    assert result.returncode == 0, (song, result.stderr)


def name_comes_back(name):
    """True where a MIDI file's import writes the name as it was: valid code
    page 932 (by iconv, whose table the product's is) that fits with its
    NUL."""
    decoded = subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8"], input=name,
                             capture_output=True)
    return decoded.returncode == 0 and len(name) < 96


def stored_name(bank, song):
    return record(bank, song)[4:100].split(b"\0")[0]


def midi_file(bank, song):
    import mido
    return mido.MidiFile(file=io.BytesIO(run(MIDI, str(song), bank).stdout))


def has_key(bank, song):
    return any(m.type == "key_signature" for m in midi_file(bank, song).tracks[0])


def midi_events(bank, song, keep_name, keep_tempo, keep_key):
    midi = midi_file(bank, song)
    dropped = {"track_name"} if not keep_name else set()
    if not keep_tempo:
        dropped.add("set_tempo")
    if not keep_key:
        dropped.add("key_signature")
    return [[message for message in track if message.type not in dropped]
            for track in midi.tracks]


class RoundTripTest(unittest.TestCase):
    def test_the_demo_bank_comes_back_but_for_what_a_midi_file_does_not_carry(self):
        folder = Folder()
        bank = folder.demo()
        original = open(bank, "rb").read()
        for song in range(20):
            round_trip(bank, song, folder)
        back = open(bank, "rb").read()
        for song in range(20):
            with self.subTest(song=song):
                before, after = bytearray(record(original, song)), record(back, song)
                before[TONE_A] = before[TONE_B] = 0
                for part in range(3):
                    if not any(record(original, song)[STEPS + 512 * part::2][:256]
                               .strip(b"\xff\x00")):
                        before[VOLUMES + part] = 2
                if before[TEMPO_CODE] not in TABLE_CODES:
                    before[TEMPO_CODE] = 12  # a code off the table plays 120
                self.assertEqual(after, bytes(before))
        self.assertEqual(back[:RECORD_START], original[:RECORD_START])

    def test_every_test_song_gives_back_its_midi_file(self):
        folder = Folder()
        for name, original in test_banks(folder).items():
            copy = folder.file(name + ".copy", open(original, "rb").read())
            for song in range(20):
                round_trip(copy, song, folder)
            bank = open(original, "rb").read()
            for song in range(20):
                with self.subTest(bank=name, song=song):
                    keep_name = name_comes_back(stored_name(bank, song))
                    keep_tempo = record(bank, song)[TEMPO_CODE] in TABLE_CODES
                    # Key bytes that name no key come back as C major's.
                    keep_key = has_key(original, song)
                    kept = (keep_name, keep_tempo, keep_key)
                    self.assertEqual(midi_events(copy, song, *kept),
                                     midi_events(original, song, *kept))


def smf(*tracks, division=480, count=None):
    """A Standard MIDI File of format 1 holding `tracks`' event bytes."""
    count = len(tracks) if count is None else count
    header = b"MThd" + (6).to_bytes(4, "big") + (1).to_bytes(2, "big") + \
        count.to_bytes(2, "big") + division.to_bytes(2, "big")
    return header + b"".join(b"MTrk" + len(t).to_bytes(4, "big") + t for t in tracks)


NOTE = bytes([0, 0x90, 60, 80, 0x83, 0x60, 0x80, 60, 0]) + b"\x00\xff\x2f\x00"


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder = Folder()
        self.bank = self.folder.demo()
        self.before = open(self.bank, "rb").read()

    def assert_refused(self, file, message, *options):
        path = self.folder.file("hostile.mid", file)
        result = run(IMPORT, *options, "5", path, self.bank)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(), f"tonbrel-import: {path}: {message}\r\n")
        self.assertEqual(open(self.bank, "rb").read(), self.before)
        self.assertFalse(os.path.exists(self.bank + ".lock.tmp"))

    def test_a_midi_file_is_known_by_its_bytes_whatever_its_name(self):
        path = self.folder.file("tune.musicxml", smf(NOTE))
        result = run(IMPORT, "5", path, self.bank)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        after = open(self.bank, "rb").read()
        self.assertEqual(after[:RECORD_START + 5 * RECORD_SIZE],
                         self.before[:RECORD_START + 5 * RECORD_SIZE])
        self.assertEqual(record(after, 5)[144:146], bytes([0x61, 0xC0]))  # do4, one step

    def test_a_dry_run_names_the_lines_by_track_and_channel(self):
        conductor = b"\x00\xff\x03\x04Tune\x00\xff\x51\x03\x07\x42\x1e" + b"\x00\xff\x2f\x00"
        named = b"\x00\xff\x03\x05Flute\x00\xc0\x49" + NOTE
        path = self.folder.file("tune.mid", smf(conductor, named))
        result = run(IMPORT, "--dry-run", "5", path, self.bank)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.decode().replace("\r\n", "\n"),
                         "name: Tune\nstep: 1 quarter\nsteps: 1\n"
                         "tempo code: 12 (126 steps a minute)\n"
                         "part 1: line 1, track 2 channel 1 \"Flute\" program 74\n")
        self.assertEqual(open(self.bank, "rb").read(), self.before)

    def test_grid_asks_for_a_grid_and_refuses_any_other(self):
        sixteenths = bytes([0, 0x90, 60, 80, 0x78, 0x80, 60, 0, 0, 0x90, 62, 80,
                            0x82, 0x68, 0x80, 62, 0]) + b"\x00\xff\x2f\x00"
        path = self.folder.file("tune.mid", smf(sixteenths))
        for grid, steps in (("1/16", "4"), ("1/8", "2")):
            with self.subTest(grid=grid):
                result = run(IMPORT, "--dry-run", "--nearest-tempo", "--grid", grid, "5",
                             path, self.bank)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(f"steps: {steps}\n", result.stdout.decode().replace("\r", ""))
        for grid in ("1/4", "1/64", "16", "1/16x"):
            with self.subTest(grid=grid):
                result = run(IMPORT, "--grid", grid, "5", path, self.bank)
                self.assertEqual(result.returncode, 1)
                self.assertTrue(result.stderr.startswith(b"usage: tonbrel-import"))

    def test_a_file_of_more_notes_than_the_room_is_read_again_for_its_parts(self):
        # Five tracks of 1700 quarter notes: 8500 notes, more than the
        # reader keeps at once.
        quarters = bytes([0, 0x90, 60, 80, 0x83, 0x60, 0x80, 60, 0]) * 1700
        path = self.folder.file("long.mid", smf(*[quarters + b"\x00\xff\x2f\x00"] * 5))
        result = run(IMPORT, "5", path, self.bank)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("the song holds measures 1\u201364 of 425", result.stderr.decode())
        self.assertEqual(record(open(self.bank, "rb").read(), 5)[144 + 2 * 255:][:2],
                         bytes([0x61, 0xC0]))  # the last step: do4, one step

    def test_strict_refuses_the_drums(self):
        drums = bytes([0, 0x99, 36, 100, 0x83, 0x60, 0x89, 36, 0]) + NOTE
        self.assert_refused(smf(drums), "channel 10 holds drums, which a bank part does "
                            "not play (without --strict they are left out)", "--strict")

    def test_hostile_files_are_refused_with_one_message(self):
        cases = [
            (b"MThd\x00\x00", "the MIDI file's header is cut short"),
            (smf(NOTE, count=2), "the MIDI file is cut short: its header promises 2 "
             "tracks, and it holds 1"),
            (smf(NOTE)[:-3], "track 1, byte 14: a chunk runs past the file's end"),
            (smf(b"\x00\x3c\x50"), "track 1, byte 22: running status with no status "
             "before it"),
            (smf(NOTE, division=0xE250), "the MIDI file is timed in SMPTE frames, not in "
             "ticks a quarter; only files timed in quarters are read"),
        ]
        for file, message in cases:
            with self.subTest(message=message):
                self.assert_refused(file, message)


if __name__ == "__main__":
    if KIND == "samples" and not (os.path.isdir(MIDI_SAMPLES) and
                                  os.path.isdir(MUSICXML_SAMPLES)):
        skip(f"no samples in {MIDI_SAMPLES} and {MUSICXML_SAMPLES}")
    try:
        import mido  # noqa: F401
    except ImportError:
        if KIND != "program":
            skip("mido is missing (Debian: python3-mido)")
    tests = {"samples": SampleTest, "round-trip": RoundTripTest, "program": ProgramTest}
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(tests[KIND])
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
