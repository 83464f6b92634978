"""The songs of a bank read from its bytes, written out here rather than
taken from the programs, so that the tests outside them have an oracle
that shares none of their code: the notes that each part plays, and how
the sheet spells them.
"""

# The bank's layout, written out here rather than taken from the program.
RECORD_START, RECORD_SIZE = 32, 1684
NAME, TEMPO, STEP_COUNT, SHARPS, FLATS, STEPS, VOLUMES = 4, 100, 132, 140, 141, 144, 1680
TEMPO_BPM = {18: 84, 16: 94, 14: 108, 12: 126, 10: 150, 8: 188}
SEMITONES = [0, 0, 2, 4, 5, 7, 9, 11]
SHARP_KEY_NOTES = [1, 2, 4, 5, 6]  # bits 0 to 4 of the sharp byte
FLAT_KEY_NOTES = [2, 3, 5, 6, 7]
VELOCITIES = {1: 100, 2: 80, 3: 60}


def signed(byte):
    return byte - 256 if byte > 127 else byte


class Song:
    def __init__(self, bank, index):
        self.r = bank[RECORD_START + index * RECORD_SIZE:][:RECORD_SIZE]
        count = self.r[STEP_COUNT] | self.r[STEP_COUNT + 1] << 8
        self.step_count = count - 65536 if count > 32767 else count

    def name(self):
        raw = self.r[NAME:100]
        return raw.split(b"\0")[0]

    def step(self, part, s):
        at = STEPS + 512 * part + 2 * s
        return self.r[at], self.r[at + 1]

    def key_flags(self):
        sharp = {n for bit, n in enumerate(SHARP_KEY_NOTES) if self.r[SHARPS] >> bit & 1}
        flat = {n for bit, n in enumerate(FLAT_KEY_NOTES) if self.r[FLATS] >> bit & 1}
        return sharp, flat

    def key_number(self, note):
        number, octave = note & 7, (note >> 5) + 1
        sharp, flat = self.key_flags()
        shift = 1 if note & 8 or number in sharp else -1 if note & 16 or number in flat else 0
        return 12 * (octave + 1) + SEMITONES[number] + shift

    def played_notes(self, part):
        """(start step, end step, note byte) of every note of the part, and
        the steps that the part plays."""
        played = max(0, min(self.step_count, 256))
        notes, sounding = [], None

        def end(step):
            nonlocal sounding
            if sounding:
                notes.append((sounding[0], step, sounding[1]))
                sounding = None

        for s in range(played):
            n, c = self.step(part, s)
            if n == 0xFF:
                end(s)
            elif c in (0x80, 0xC0):
                end(s)
                if n != 0 and n & 7:
                    sounding = (s, n)
                    if c == 0xC0:
                        end(s + 1)
            elif c == 0x40:
                end(s + 1)
        end(played)
        return notes, played

    def expected_notes(self, part):
        """(start tick, end tick, key) of every note of the part, and its end."""
        notes, played = self.played_notes(part)
        return [(480 * a, 480 * b, self.key_number(n)) for a, b, n in notes], 480 * played


LETTERS = " CDEFGAB"
SYLLABLES = ["", "ド", "レ", "ミ", "ﾌｧ", "ソ", "ラ", "シ"]


def spelling(song, note):
    """(letter, alteration, octave, syllable) of a note byte, as the sheet spells it."""
    number, octave = note & 7, (note >> 5) + 1
    sharp, flat = song.key_flags()
    alteration = 1 if note & 8 or number in sharp else -1 if note & 16 or number in flat else 0
    return LETTERS[number], alteration, octave, SYLLABLES[number]


def bank_songs(path):
    with open(path, "rb") as f:
        bank = f.read()
    return [Song(bank, index) for index in range(20)]
