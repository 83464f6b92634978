"""Runs the built tonbrel-musicxml as a process and checks its scores with
tools that share none of its code.

usage: musicxml_test.py KIND PROGRAM DEMO_BANK MAKE_TEST_BANKS SCHEMA_DIR

KIND is one of:
  schema     every score of the demo bank and of every test bank validates
             against the MusicXML 4.0 schema (xmllint, the schema and its
             catalog in SCHEMA_DIR);
  read-back  the notes, rests, ties and lyrics read back with
             xml.etree equal those worked out here from the bank's bytes;
  musescore  MuseScore 3 opens the demo songs and the spelling bank's, and
             keeps their title, part names, key, tempo and every note's
             spelling and length.
Exits 77 (skipped), saying why, when a tool or the schema is missing.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True  # a test run leaves the source tree as it was
from bank_songs import TEMPO, TEMPO_BPM, bank_songs, signed, spelling
from skips import skip

KIND, PROGRAM, DEMO_BANK, MAKE_TEST_BANKS, SCHEMA_DIR = sys.argv[1:6]
STEPS_PER_BAR = 4
# MuseScore's tonal pitch classes: C is 14, each fifth up adds 1, each
# sharp adds 7.
FIFTHS_OF_LETTER = {"F": -1, "C": 0, "G": 1, "D": 2, "A": 3, "E": 4, "B": 5}
DURATIONS = {"quarter": 1, "half": 2, "whole": 4}




def expected_music(song, part):
    """The part as ("note", onset, length, letter, alteration, octave,
    syllable) and ("rest", onset, length), silences as single rests, the
    last bar filled."""
    notes, played = song.played_notes(part)
    end = max(1, -(-played // STEPS_PER_BAR)) * STEPS_PER_BAR
    music, time = [], 0
    for start, stop, note in notes:
        if start > time:
            music.append(("rest", time, start - time))
        music.append(("note", start, stop - start) + spelling(song, note))
        time = stop
    if end > time:
        music.append(("rest", time, end - time))
    return music


def read_back(score, part_id):
    """The part's music as expected_music gives it: tied pieces joined and
    rests next to each other joined."""
    part = score.find(f"part[@id='{part_id}']")
    music, time = [], 0
    for note in part.iter("note"):
        duration = int(note.findtext("duration"))
        pitch = note.find("pitch")
        if pitch is None:
            if music and music[-1][0] == "rest":
                kind, start, length = music.pop()
                music.append((kind, start, length + duration))
            else:
                music.append(("rest", time, duration))
        elif note.find("tie[@type='stop']") is not None:
            previous = list(music.pop())
            previous[2] += duration
            music.append(tuple(previous))
        else:
            alter = pitch.findtext("alter")
            music.append(("note", time, duration, pitch.findtext("step"),
                          int(alter) if alter else 0, int(pitch.findtext("octave")),
                          note.findtext("lyric/text")))
        time += duration
    return music


def decoded_name(song):
    return subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8"], input=song.name(),
                          capture_output=True, check=True).stdout.decode()


class ScoreTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        shutil.copy(DEMO_BANK, os.path.join(cls.dir, "demo.bank"))
        subprocess.run([MAKE_TEST_BANKS, cls.dir], check=True)
        cls.banks = sorted(glob.glob(os.path.join(cls.dir, "*.bank")))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def bank(self, name):
        return os.path.join(self.dir, name + ".bank")

    def score_file(self, bank, index):
        path = os.path.join(self.dir, f"{os.path.basename(bank)}-{index}.musicxml")
        with open(path, "wb") as out:
            result = subprocess.run([PROGRAM, str(index), bank], stdout=out,
                                    stderr=subprocess.PIPE)
        self.assertEqual((result.stderr, result.returncode), (b"", 0), path)
        return path


class SchemaTest(ScoreTest):
    def test_every_score_of_every_bank_validates(self):
        paths = [self.score_file(bank, index) for bank in self.banks for index in range(20)]
        self.assertGreaterEqual(len(paths), 9 * 20)
        environment = dict(os.environ,
                           XML_CATALOG_FILES=os.path.join(SCHEMA_DIR, "catalog.xml"))
        result = subprocess.run(
            ["xmllint", "--nonet", "--noout", "--schema",
             os.path.join(SCHEMA_DIR, "musicxml.xsd")] + paths,
            env=environment, capture_output=True, text=True)
        failures = [line for line in result.stderr.splitlines() if not line.endswith(" validates")]
        self.assertEqual(failures, [])
        self.assertEqual(result.returncode, 0)


class ReadBackTest(ScoreTest):
    def test_the_notes_of_the_demo_and_spelling_banks(self):
        for name in ("demo", "spelling", "random-notes"):
            for index, song in enumerate(bank_songs(self.bank(name))):
                score = ElementTree.parse(self.score_file(self.bank(name), index)).getroot()
                title = score.findtext("work/work-title")
                self.assertEqual(title, decoded_name(song) or None, f"{name} {index}")
                self.assertEqual([p.findtext("part-name") for p in score.iter("score-part")],
                                 ["パート 1", "パート 2", "パート 3"])
                for part in range(3):
                    self.assertEqual(read_back(score, f"P{part + 1}"), expected_music(song, part),
                                     f"{name} song {index} part {part + 1}")

    def test_the_spelling_cases_are_all_there(self):
        letters = set()
        for index in range(6):
            score = ElementTree.parse(self.score_file(self.bank("spelling"), index)).getroot()
            letters |= {(p.findtext("step"), p.findtext("alter")) for p in score.iter("pitch")}
        for case in [("E", "1"), ("B", "1"), ("C", "-1"), ("F", "-1"), ("B", "-1"), ("F", "1")]:
            self.assertIn(case, letters)


def mscx_music(staff):
    """(tpc, MIDI key, length) of every note of a MuseScore staff, tied
    notes joined, and the lengths of its rests."""
    notes, rests = [], []
    for measure in staff.iter("Measure"):
        for element in measure.find("voice"):
            if element.tag == "Rest":
                rests.append(element.findtext("durationType"))
            if element.tag != "Chord":
                continue
            length = DURATIONS[element.findtext("durationType")]
            length += length // 2 * int(element.findtext("dots") or 0)
            note = element.find("Note")
            key, tpc = int(note.findtext("pitch")), int(note.findtext("tpc"))
            if note.find("Spanner[@type='Tie']/prev") is not None:
                notes[-1] = (tpc, key, notes[-1][2] + length)
            else:
                notes.append((tpc, key, length))
    return notes


class MuseScoreTest(ScoreTest):
    def engraved(self, bank, index):
        """The score that MuseScore makes of the song, and the song's score."""
        path = self.score_file(self.bank(bank), index)
        mscx = os.path.join(self.dir, f"{bank}-{index}.mscx")
        subprocess.run(["mscore3", "-o", mscx, path],
                       env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
                       capture_output=True, check=True, timeout=120)
        return ElementTree.parse(mscx).getroot().find("Score"), ElementTree.parse(path)

    def test_musescore_keeps_what_the_score_says(self):
        for bank, indices in (("demo", range(4)), ("spelling", range(6))):
            songs = bank_songs(self.bank(bank))
            for index in indices:
                song = songs[index]
                score, written = self.engraved(bank, index)
                titles = [t.text or "" for t in score.iter("metaTag")
                          if t.get("name") == "workTitle"]
                self.assertEqual(titles, [decoded_name(song)])
                self.assertEqual([p.findtext("trackName") for p in score.findall("Part")],
                                 ["パート 1", "パート 2", "パート 3"])
                staves = score.findall("Staff")
                self.assertEqual(len(staves), 3)
                key = staves[0].find(".//KeySig/accidental")
                self.assertEqual(int(key.text) if key is not None else 0,
                                 int(written.findtext("part/measure/attributes/key/fifths")))
                tempo = float(staves[0].find(".//Tempo/tempo").text)
                self.assertAlmostEqual(tempo * 60, TEMPO_BPM.get(signed(song.r[TEMPO]), 120),
                                       places=3)
                for part, staff in enumerate(staves):
                    expected = []
                    for start, stop, note in song.played_notes(part)[0]:
                        letter, alteration, _, _ = spelling(song, note)
                        tpc = 14 + FIFTHS_OF_LETTER[letter] + 7 * alteration
                        expected.append((tpc, song.key_number(note), stop - start))
                    self.assertEqual(mscx_music(staff), expected,
                                     f"{bank} song {index} part {part + 1}")


if __name__ == "__main__":
    if KIND == "schema":
        if not os.path.isfile(os.path.join(SCHEMA_DIR, "musicxml.xsd")):
            skip(f"no MusicXML 4.0 schema in {SCHEMA_DIR}")
        if not shutil.which("xmllint"):
            skip("no xmllint (apt-get install libxml2-utils)")
        test = SchemaTest
    elif KIND == "read-back":
        test = ReadBackTest
    elif KIND == "musescore":
        if not shutil.which("mscore3"):
            skip("no MuseScore 3 (apt-get install musescore3)")
        test = MuseScoreTest
    else:
        sys.exit(f"unknown kind {KIND}")
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(test)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
