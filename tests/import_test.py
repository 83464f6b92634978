"""Runs the built tonbrel-import as a process on scores that nobody here
wrote and on scores made to hurt it, and checks the banks it writes with
tools that share none of its code.

usage: import_test.py KIND BUILD_DIR DEMO_BANK SAMPLES_DIR

KIND is one of:
  samples     every real score (as written, and after MuseScore 3) imports
              into slot 5 of a copy of the demo bank, and the song's
              tonbrel-midi file, read by mido, plays the notes that
              xml.etree works out from the score itself; the four scores
              that a bank cannot hold are refused and change nothing;
  round-trip  every song of the demo and largest banks, exported by
              tonbrel-musicxml and imported into the same slot of a copy,
              gives the bank byte for byte; every song of every other test
              bank plays the same MIDI file but for its track name;
  program     the command line, new and larger banks, links, modes, two
              imports at once, hostile scores and archives, a full disk
              and a read-only folder;
  musescore   MuseScore 3 reopens an imported song's score and writes it
              again, and that imports to the same notes.
Exits 77 (skipped), saying why, when a tool or the samples are missing.
"""

import fractions
import io
import os
import shutil
import stat
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

sys.dont_write_bytecode = True  # a test run leaves the source tree as it was
import scratch_folder  # noqa: E402
from skips import skip, skip_test  # noqa: E402

KIND, BUILD, DEMO_BANK, SAMPLES = sys.argv[1:5]
IMPORT = os.path.join(BUILD, "tonbrel-import")
BANK_SIZE, RECORD_START, RECORD_SIZE = 33712, 32, 1684
SIGNATURE = bytes([0xC3, 0xDE, 0xB0, 0xC0, 0xD8, 0xDD, 0xB8, 0x00])
SEMITONES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
USAGE = "usage: tonbrel-import [options] song_No score_file melbank_file\r\n"

# The samples' README: each score's step in quarters once in a bank, and
# the options it needs.
SAMPLE_STEPS = {
    "01b-Pitches-Intervals": ("1", []),
    "01c-Pitches-NoVoiceElement": ("1", []),
    "03c-Rhythm-DivisionChange": ("1", []),
    "11a-TimeSignatures": ("1/2", ["--nearest-tempo"]),
    "13a-KeySignatures": ("1", []),
    "23c-Tuplet-Display-NonStandard": ("1/3", ["--nearest-tempo"]),
    "31a-Directions": ("1/2", []),
    "33b-Spanners-Tie": ("1", []),
    "61a-Lyrics": ("1", []),
    "90a-Compressed-MusicXML": ("1", []),
}
# The scores in refused/: what --strict (or, for the last two, any run)
# says of each, and the options that make it fit under --strict; by
# default the first two import, as those options or the first three lines
# give them, with the warning that says what changed.
REFUSED = {
    "21a-Chord-Basic.xml": ("measure 1: a chord", ["--top-note"]),
    "41a-MultiParts-Partorder.xml": ("has 4 lines", ["--lines", "1,3,4"]),
    "03aa-Rhythm-Durations.xml": ("needs 1728 steps of 1/32 quarter", None),
    "32ad-Notations5.musicxml": ("not well-formed XML", None),
}




def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, **kwargs)


def record(bank, song):
    return bank[RECORD_START + song * RECORD_SIZE:][:RECORD_SIZE]


def midi_notes(bank_path, song, step):
    """The song's notes by mido as (onset, length) in quarters, key and
    velocity, per channel, with its tempo in quarters a minute."""
    import mido
    file = run(os.path.join(BUILD, "tonbrel-midi"), str(song), bank_path).stdout
    midi = mido.MidiFile(file=io.BytesIO(file))
    notes, starts = [], {}
    for track in midi.tracks:
        now = 0
        for message in track:
            now += message.time
            if message.type == "note_on" and message.velocity > 0:
                starts[(message.channel, message.note)] = now
            elif message.type in ("note_on", "note_off"):
                onset = starts.pop((message.channel, message.note))
                quarters = fractions.Fraction(step) / midi.ticks_per_beat
                notes.append((onset * quarters, (now - onset) * quarters, message.note))
    return sorted(notes)


def score_root(path):
    if zipfile.is_zipfile(path):
        with zipfile.ZipFile(path) as archive:
            container = ElementTree.fromstring(archive.read("META-INF/container.xml"))
            name = container.find(".//rootfile").get("full-path")
            return ElementTree.fromstring(archive.read(name))
    return ElementTree.parse(path).getroot()


def score_notes(path):
    """The notes that the score sounds, worked out here: each voice's
    notes in quarters from their durations, backups and forwards, ties
    merged, grace notes dropped, as (onset, length, key)."""
    root, notes = score_root(path), []
    for part in root.iter("part"):
        divisions, time, sounding = 1, fractions.Fraction(0), {}
        for measure in part.iter("measure"):
            start, longest = time, time
            for element in measure:
                if element.tag == "attributes" and element.find("divisions") is not None:
                    divisions = int(element.find("divisions").text)
                length = fractions.Fraction(int(element.findtext("duration", "0")), divisions)
                if element.tag == "backup":
                    time -= length
                elif element.tag == "forward":
                    time += length
                elif element.tag == "note" and element.find("grace") is None:
                    onset = time
                    if element.find("chord") is not None:
                        onset = time - length
                    else:
                        time += length
                    pitch = element.find("pitch")
                    if pitch is not None:
                        key = (12 * (int(pitch.findtext("octave")) + 1) +
                               SEMITONES[pitch.findtext("step")] +
                               int(float(pitch.findtext("alter", "0"))))
                        ties = [tie.get("type") for tie in element.findall("tie")]
                        voice = element.findtext("voice", "1")
                        previous = sounding.get((voice, key))
                        if "stop" in ties and previous and sum(previous[:2]) == onset:
                            previous[1] += length
                        else:
                            sounding[(voice, key)] = [onset, length, key]
                            notes.append(sounding[(voice, key)])
                longest = max(longest, time)
            time = longest
    return sorted(tuple(note) for note in notes)


def Folder():
    return scratch_folder.Folder(DEMO_BANK)


def import_score(score, bank, *options, song=5):
    return run(IMPORT, *options, str(song), score, bank)


class SampleTest(unittest.TestCase):
    def test_every_sample_plays_its_own_notes(self):
        folder = Folder()
        for kind, extension in (("as-written", None), ("musescore3-export", ".musicxml")):
            for name, (step, options) in SAMPLE_STEPS.items():
                files = [f for f in os.listdir(os.path.join(SAMPLES, kind))
                         if f.startswith(name + ".") or f.startswith(name + "-")]
                with self.subTest(kind=kind, score=name):
                    self.assertEqual(len(files), 1)
                    score = os.path.join(SAMPLES, kind, files[0])
                    bank = folder.demo()
                    result = import_score(score, bank, *options)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(midi_notes(bank, 5, step), score_notes(score))
                    before, after = open(DEMO_BANK, "rb").read(), open(bank, "rb").read()
                    for song in range(20):
                        if song != 5:
                            self.assertEqual(record(after, song), record(before, song))
                    self.assertEqual(after[:RECORD_START], before[:RECORD_START])

    def test_what_a_bank_cannot_hold_is_refused_and_changes_nothing(self):
        folder = Folder()
        for name, (message, fits_with) in REFUSED.items():
            with self.subTest(score=name):
                score = os.path.join(SAMPLES, "refused", name)
                bank = folder.demo()
                result = import_score(score, bank, "--strict")
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr.decode())
                self.assertTrue(result.stderr.decode().startswith(f"tonbrel-import: {score}: "))
                self.assertEqual(open(bank, "rb").read(), open(DEMO_BANK, "rb").read())
                self.assertEqual(sorted(os.listdir(folder.path)), ["songs.bank", "songs.bank.lock"])
                if fits_with:
                    self.assertEqual(import_score(score, bank, "--strict", *fits_with).returncode, 0)

    def test_a_chord_or_a_fourth_line_imports_by_default_with_a_warning(self):
        folder = Folder()
        for name, options, warning in (
                ("21a-Chord-Basic.xml", ["--top-note"],
                 "a chord keeps its top note (--strict refuses chords)"),
                ("41a-MultiParts-Partorder.xml", ["--lines", "1,2,3"],
                 "the score has 4 lines and a bank song three parts: the song leaves out "
                 "4: part 4 staff 1 voice 1 (--lines chooses others)")):
            with self.subTest(score=name):
                score = os.path.join(SAMPLES, "refused", name)
                by_default, asked = folder.demo(), folder.demo("asked.bank")
                result = import_score(score, by_default)
                self.assertEqual((result.returncode, result.stderr.decode()),
                                 (0, f"tonbrel-import: warning: {score}: {warning}\r\n"))
                self.assertEqual(import_score(score, asked, *options).returncode, 0)
                self.assertEqual(open(by_default, "rb").read(), open(asked, "rb").read())


def test_banks(folder):
    made = os.path.join(folder.path, "banks")
    os.mkdir(made)
    run(os.path.join(BUILD, "make_test_banks"), made, check=True)
    return {name[:-5]: os.path.join(made, name) for name in sorted(os.listdir(made))}


class RoundTripTest(unittest.TestCase):
    def test_our_own_scores_come_back(self):
        folder = Folder()
        banks = test_banks(folder)
        banks["demo"] = folder.demo("demo.bank")
        for name, original in banks.items():
            copy = folder.file(name + ".copy", open(original, "rb").read())
            for song in range(20):
                score = folder.file("score.musicxml", run(
                    os.path.join(BUILD, "tonbrel-musicxml"), str(song), original).stdout)
                result = import_score(score, copy, song=song)
                self.assertEqual(result.returncode, 0, (name, song, result.stderr))
            if name in ("demo", "largest"):
                self.assertEqual(open(copy, "rb").read(), open(original, "rb").read(), name)
            for song in range(20):
                with self.subTest(bank=name, song=song):
                    self.assertEqual(midi_without_name(copy, song),
                                     midi_without_name(original, song))


def little_score(title="Little", doctype="", body=None):
    """A score of one part: four quarter notes, C D E F."""
    notes = "".join(
        f"<note><pitch><step>{step}</step><octave>4</octave></pitch>"
        f"<duration>1</duration><type>quarter</type></note>" for step in "CDEF")
    return (f'<?xml version="1.0" encoding="UTF-8"?>{doctype}'
            f'<score-partwise version="4.0"><work><work-title>{title}</work-title></work>'
            f'<part-list><score-part id="P1"><part-name>A</part-name></score-part></part-list>'
            f'<part id="P1"><measure number="1"><attributes><divisions>1</divisions></attributes>'
            f'{body if body is not None else notes}</measure></part></score-partwise>').encode()


def archive(entries, container_path="score.xml"):
    """A .mxl of these (name, bytes) entries, with its container."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as zip_file:
        zip_file.writestr("META-INF/container.xml",
                          '<container><rootfiles><rootfile full-path="'
                          f'{container_path}"/></rootfiles></container>')
        for name, content in entries:
            zip_file.writestr(name, content)
    return bytearray(out.getvalue())


def entry_offsets(zip_bytes, name):
    """The offsets of the central directory record and the local header of
    the entry `name`."""
    start = zip_bytes.rfind(b"PK\x01\x02" + b"\x14\x00" * 0, 0)
    directory = zip_bytes.find(b"PK\x01\x02")
    while directory >= 0:
        name_size = int.from_bytes(zip_bytes[directory + 28:directory + 30], "little")
        if zip_bytes[directory + 46:directory + 46 + name_size] == name.encode():
            local = int.from_bytes(zip_bytes[directory + 42:directory + 46], "little")
            return directory, local
        directory = zip_bytes.find(b"PK\x01\x02", directory + 1)
    raise AssertionError(start)


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder = Folder()
        self.bank = self.folder.demo()
        self.score = self.folder.file("score.musicxml", little_score())

    def assert_refused(self, result, message, bank=None):
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(), message)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(open(bank or self.bank, "rb").read(), open(DEMO_BANK, "rb").read())

    def test_the_command_line(self):
        cases = [[], ["5", self.score], ["--lines", "5", self.score, self.bank], ["--lines"],
                 ["--lines", "4294967297", "5", self.score, self.bank],
                 ["--lines", "1,x", "5", self.score, self.bank], ["--loud", "5", self.score, self.bank],
                 ["--lines", "1,2,3,4", "5", self.score, self.bank],
                 ["--lines", "1,", "5", self.score, self.bank],
                 ["--grid", "1/7", "5", self.score, self.bank], ["--grid"],
                 ["--measures", "-5", "5", self.score, self.bank],
                 ["--measures", "5-", "5", self.score, self.bank],
                 ["--measures", "5", "5", self.score, self.bank],
                 ["--measures", "1234567890123456-2", "5", self.score, self.bank],
                 ["--measures", "1-1234567890123456", "5", self.score, self.bank],
                 ["--measures"], ["5", self.score, self.bank, "extra"]]
        for args in cases:
            with self.subTest(args=args):
                self.assert_refused(run(IMPORT, *args), USAGE)
        for number in ["20", "x", "5x", ""]:
            with self.subTest(number=number):
                self.assert_refused(run(IMPORT, number, self.score, self.bank),
                                    "tonbrel-import: song number is 0 to 19\r\n")
        version = run(IMPORT, "--version")
        self.assertEqual((version.returncode, version.stderr), (0, b""))
        self.assertTrue(version.stdout.decode().startswith("tonbrel-import "))
        help_run = run(IMPORT, "-h")
        self.assertEqual(help_run.returncode, 0)
        self.assertTrue(help_run.stdout.decode().startswith(USAGE))
        self.assertIn("--nearest-tempo", help_run.stdout.decode())
        self.assertEqual(help_run.stderr, b"")

    def test_a_missing_score_or_a_file_that_is_no_bank_is_refused(self):
        missing = self.folder.file("missing.musicxml")
        self.assert_refused(import_score(missing, self.bank),
                            f"tonbrel-import: {missing}: No such file or directory\r\n")
        not_bank = self.folder.file("not.bank", b"x" * 40000)
        result = import_score(self.score, not_bank)
        self.assertEqual(result.stderr.decode(), f"tonbrel-import: {not_bank}: invalid data structure\r\n")
        self.assertEqual(open(not_bank, "rb").read(), b"x" * 40000)

    def test_a_new_bank_has_nineteen_empty_songs(self):
        new = self.folder.file("new.bank")
        result = import_score(self.score, new, song=0)
        self.assertEqual((result.returncode, result.stderr.decode()),
                         (0, f"tonbrel-import: warning: made a new bank {new}\r\n"))
        made, demo = open(new, "rb").read(), open(DEMO_BANK, "rb").read()
        self.assertEqual(len(made), BANK_SIZE)
        self.assertEqual(made[:RECORD_START], SIGNATURE + bytes(24))
        for song in range(1, 20):
            self.assertEqual(record(made, song), record(demo, 19))
        self.assertEqual(record(made, 0)[4:10], b"Little")

    def test_only_the_slot_changes_and_bytes_after_the_bank_stay(self):
        tail = bytes(range(256)) * 4
        self.folder.file("songs.bank", open(DEMO_BANK, "rb").read() + tail)
        os.chmod(self.bank, 0o640)
        link = os.path.join(self.folder.path, "link.bank")
        os.symlink("songs.bank", link)
        self.assertEqual(import_score(self.score, link).returncode, 0)
        after, demo = open(self.bank, "rb").read(), open(DEMO_BANK, "rb").read()
        self.assertTrue(os.path.islink(link))
        self.assertEqual(after[BANK_SIZE:], tail)
        self.assertEqual(stat.S_IMODE(os.stat(self.bank).st_mode), 0o640)
        for song in range(20):
            if song != 5:
                self.assertEqual(record(after, song), record(demo, song))
        self.assertEqual(sorted(os.listdir(self.folder.path)),
                         ["link.bank", "score.musicxml", "songs.bank", "songs.bank.lock"])

    def test_the_bytes_of_the_slot_that_no_field_names_stay(self):
        bank = bytearray(open(DEMO_BANK, "rb").read())
        start = RECORD_START + 5 * RECORD_SIZE
        unnamed = [range(0, 4), range(101, 112), range(113, 116), range(117, 132),
                   range(134, 140), range(142, 144), range(1683, 1684)]
        for offsets in unnamed:
            for offset in offsets:
                bank[start + offset] = 0xAB
        self.folder.file("songs.bank", bytes(bank))
        self.assertEqual(import_score(self.score, self.bank).returncode, 0)
        after = open(self.bank, "rb").read()
        for offsets in unnamed:
            for offset in offsets:
                self.assertEqual(after[start + offset], 0xAB, offset)
        self.assertNotEqual(after[start:start + RECORD_SIZE], bytes(bank[start:start + RECORD_SIZE]))

    def test_a_refusal_that_names_ten_lines_is_whole(self):
        voices = "".join(
            f"<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration>"
            f"<voice>{voice}</voice></note><backup><duration>1</duration></backup>"
            for voice in range(1, 11))
        score = self.folder.file("ten.xml", little_score(body=voices))
        names = ", ".join(f"{line}: part 1 staff 1 voice {line}" for line in range(1, 11))
        self.assert_refused(
            import_score(score, self.bank, "--strict"),
            f"tonbrel-import: {score}: the score has 10 lines and a bank song three parts; "
            f"choose them with --lines ({names})\r\n")
        left_out = ", ".join(f"{line}: part 1 staff 1 voice {line}" for line in range(4, 11))
        result = import_score(score, self.bank)
        self.assertEqual((result.returncode, result.stderr.decode()), (
            0, f"tonbrel-import: warning: {score}: the score has 10 lines and a bank song "
               f"three parts: the song leaves out {left_out} (--lines chooses others)\r\n"))

    def test_a_song_longer_than_a_part_is_refused_with_the_steps_it_needs(self):
        whole_notes = "".join("<note><pitch><step>C</step><octave>4</octave></pitch>"
                              "<duration>8</duration></note>" for _ in range(300))
        score = self.folder.file("long.xml", little_score(body=whole_notes))
        self.assert_refused(import_score(score, self.bank),
                            f"tonbrel-import: {score}: the score needs 300 steps of 8 quarters; "
                            "a bank part holds 256, which end in measure 1, beat 2049 (the "
                            "score would fill 2 songs at that step)\r\n")

    def test_a_dry_run_says_what_the_song_holds_and_writes_nothing(self):
        score = self.folder.file("long.xml", little_score(title="Kaeru"))
        result = run(IMPORT, "--dry-run", "5", score, self.folder.file("missing.bank"))
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(result.stdout.decode(),
                         "name: Kaeru\r\nstep: 1 quarter\r\nsteps: 4\r\n"
                         "tempo code: 12 (126 steps a minute)\r\n"
                         "part 1: line 1, part 1 staff 1 voice 1\r\n")
        self.assertEqual(sorted(os.listdir(self.folder.path)), ["long.xml", "score.musicxml", "songs.bank"])
        self.assertEqual(open(self.bank, "rb").read(), open(DEMO_BANK, "rb").read())
        # A refused score says why and holds nothing.
        refused = run(IMPORT, "--dry-run", "5", self.folder.file("missing.xml"), self.bank)
        self.assertEqual((refused.returncode, refused.stdout), (1, b""))
        self.assertTrue(refused.stderr.decode().endswith(": No such file or directory\r\n"))
        broken = self.folder.file("broken.xml", b"<score-partwise>")
        unreadable = run(IMPORT, "--dry-run", "5", broken, self.bank)
        self.assertEqual((unreadable.returncode, unreadable.stdout), (1, b""))
        self.assertIn(b": the score is not well-formed XML", unreadable.stderr)
        unmapped = run(IMPORT, "--dry-run", "--measures", "70-80", "5", score, self.bank)
        self.assertEqual((unmapped.returncode, unmapped.stdout), (1, b""))
        self.assertEqual(unmapped.stderr.decode(),
                         f"tonbrel-import: {score}: the score has no measure 70\r\n")

    def test_two_imports_at_once_both_land(self):
        for attempt in range(10):
            runs = [subprocess.Popen([IMPORT, str(song), self.score, self.bank])
                    for song in (6, 7)]
            self.assertEqual([process.wait() for process in runs], [0, 0])
            after = open(self.bank, "rb").read()
            self.assertEqual(record(after, 6)[4:10], b"Little")
            self.assertEqual(record(after, 7)[4:10], b"Little")
            self.folder.demo()

    def test_the_title_is_cut_at_a_character_and_what_code_page_932_lacks_is_a_question_mark(self):
        score = self.folder.file("long.musicxml", little_score("あ" * 60 + "😀"))
        self.assertEqual(import_score(score, self.bank).returncode, 0)
        name = record(open(self.bank, "rb").read(), 5)[4:100]
        self.assertEqual(name, "あ".encode("cp932") * 47 + bytes(2))
        score = self.folder.file("emoji.musicxml", little_score("a😀b"))
        result = import_score(score, self.bank)
        self.assertEqual(result.stderr.decode(), f"tonbrel-import: warning: {score}: "
                         "a character of the title that code page 932 lacks is ?\r\n")
        self.assertEqual(record(open(self.bank, "rb").read(), 5)[4:8], b"a?b\0")

    def test_hostile_scores_are_refused_with_one_message(self):
        bomb = ('<!DOCTYPE score-partwise [<!ENTITY a "aaaaaaaaaa">'
                '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>')
        nested = b"<score-partwise>" + b"<a>" * 100000 + b"</a>" * 100000 + b"</score-partwise>"
        cases = [
            ("bomb", little_score("&b;", bomb), "the score declares entities, which a score has no need of"),
            ("system", little_score(doctype='<!DOCTYPE x SYSTEM "file:///etc/passwd">', title="&x;"),
             "the score uses an entity that it does not declare"),
            ("nested", b'<?xml version="1.0"?>' + nested,
             "the score is nested too deeply, or a name in it is too long"),
            ("utf8", little_score("x").replace(b">x<", b">\xff\xfe<"),
             "the score is not well-formed XML (not well-formed (invalid token) at line 1)"),
            ("truncated", little_score()[:-40], "the score is not well-formed XML (unclosed token at line 1)"),
            ("empty", b"", "the score is not well-formed XML (no element found at line 1)"),
            ("no part", b"<score-partwise/>", "the score has no part"),
        ]
        for name, content, message in cases:
            with self.subTest(score=name):
                score = self.folder.file(name + ".xml", content)
                self.assert_refused(import_score(score, self.bank), f"tonbrel-import: {score}: {message}\r\n")
        large = self.folder.file("large.xml")
        with open(large, "wb") as out:
            out.truncate(100 * 1024 * 1024)
        self.assert_refused(import_score(large, self.bank),
                            f"tonbrel-import: {large}: the score is larger than 32 MiB\r\n")

    def test_the_musicxml_doctype_is_accepted_and_never_read(self):
        doctype = ('<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" '
                   '"http://www.musicxml.org/dtds/partwise.dtd">')
        score = self.folder.file("doctype.xml", little_score(doctype=doctype))
        result = import_score(score, self.bank)
        self.assertEqual((result.returncode, result.stderr), (0, b""))

    def test_hostile_archives_are_refused_with_one_message(self):
        good = archive([("score.xml", little_score())])
        score = self.folder.file("good.mxl", bytes(good))
        self.assertEqual(import_score(score, self.bank).returncode, 0)
        self.folder.demo()

        def changed(offset_of, value, size=4):
            broken = bytearray(good)
            directory, local = entry_offsets(broken, "score.xml")
            at = offset_of(directory, local)
            broken[at:at + size] = value.to_bytes(size, "little")
            return broken

        cases = [
            ("crc", changed(lambda d, l: d + 16, 0x12345678),
             "the compressed score's CRC or size is wrong"),
            ("zip64", changed(lambda d, l: d + 20, 0xFFFFFFFF),
             "the compressed score is a zip64 archive"),
            ("encrypted", changed(lambda d, l: d + 8, 1, 2), "the compressed score is encrypted"),
            ("encrypted-and-more", changed(lambda d, l: d + 8, 0x0009, 2),
             "the compressed score is encrypted"),
            ("packed-past-end", changed(lambda d, l: d + 20, len(good) + 1000),
             "the compressed score's entry is cut short"),
            ("directory-offset", changed(lambda d, l: good.rfind(b"PK\x05\x06") + 16, 0xFFFFFF00),
             "the compressed score's directory is cut short"),
            ("long-rootfile", archive([("score.xml", little_score())], "d/" * 300 + "score.xml"),
             "the compressed score names a file of too long a path"),
            ("bomb", changed(lambda d, l: d + 24, 10), "the compressed score inflates past its size"),
            ("outside", archive([("score.xml", little_score())], "../score.xml"),
             "the compressed score names a file outside itself"),
            ("absolute", archive([("score.xml", little_score())], "/etc/score.xml"),
             "the compressed score names a file outside itself"),
            ("missing", archive([("other.xml", little_score())]), "the compressed score has no score.xml"),
            ("cut", good[:len(good) // 2], "the compressed score is no zip archive it can read"),
        ]
        for name, content, message in cases:
            with self.subTest(archive=name):
                score = self.folder.file(name + ".mxl", bytes(content))
                self.assert_refused(import_score(score, self.bank), f"tonbrel-import: {score}: {message}\r\n")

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
                    result = import_score(self.score, bank)
                    self.assert_refused(result, f"tonbrel-import: {bank}: {message}\r\n", bank)
                    self.assertEqual(sorted(os.listdir(mount)), ["songs.bank", "songs.bank.lock"])
                finally:
                    run("umount", mount)


class MuseScoreTest(unittest.TestCase):
    def test_musescore_reopens_an_imported_song_with_its_notes(self):
        folder = Folder()
        for name in ("01b-Pitches-Intervals.xml", "13a-KeySignatures.xml", "31a-Directions.xml"):
            with self.subTest(score=name):
                bank = folder.demo()
                self.assertEqual(import_score(os.path.join(SAMPLES, "as-written", name), bank).returncode, 0)
                ours = folder.file("ours.musicxml", run(os.path.join(BUILD, "tonbrel-musicxml"), "5", bank).stdout)
                again = folder.file("again.musicxml")
                subprocess.run(["mscore3", "-o", again, ours], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
                               capture_output=True, check=True, timeout=120)
                result = import_score(again, bank, song=6)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(midi_notes(bank, 6, 1), midi_notes(bank, 5, 1))


def midi_without_name(bank, song):
    import mido
    file = run(os.path.join(BUILD, "tonbrel-midi"), str(song), bank).stdout
    midi = mido.MidiFile(file=io.BytesIO(file))
    return [[message for message in track if message.type != "track_name"]
            for track in midi.tracks]


if __name__ == "__main__":
    if KIND in ("samples", "musescore") and not os.path.isdir(SAMPLES):
        skip(f"no samples in {SAMPLES}")
    # The program's tests read no MIDI file; the others check the notes
    # that tonbrel-midi plays.
    try:
        import mido  # noqa: F401
    except ImportError:
        if KIND != "program":
            skip("mido is missing (Debian: python3-mido)")
    if KIND == "musescore" and not shutil.which("mscore3"):
        skip("no MuseScore 3 (apt-get install musescore3)")
    tests = {"samples": SampleTest, "round-trip": RoundTripTest, "program": ProgramTest,
             "musescore": MuseScoreTest}
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(tests[KIND])
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
