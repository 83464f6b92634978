"""Writes seeds for tonbrel_import_fuzz: scores whose numbers once wrote
outside a song, overflowed or took too long, each after the target's three
bytes of header (flags, song, lines).

usage: make_import_seeds.py FOLDER
"""

import os
import sys

NEAREST_TEMPO = 2
QUARTERS = 1 << 24  # the longest time of a score, in quarters


def score(music, divisions="1", doctype="", root="score-partwise"):
    return (f'<?xml version="1.0"?>{doctype}<{root}><part-list><score-part id="P1">'
            f'<part-name>A</part-name></score-part></part-list><part id="P1">'
            f'<measure number="1"><attributes><divisions>{divisions}</divisions></attributes>'
            f'{music}</measure></part></{root}>')


def note(duration, tie=""):
    return (f"<note><pitch><step>C</step><octave>4</octave></pitch>"
            f"<duration>{duration}</duration>{tie}</note>")


def forward(duration):
    return f"<forward><duration>{duration}</duration></forward>"


SEEDS = {
    "onset-past-2-32": score(forward(2**32 - 201) + note(1) * 301),
    "onset-2-32-plus-5": score(forward(QUARTERS) * 256 + forward(5) + note(1)),
    "forward-2-48-units": score("<attributes><divisions>1</divisions></attributes>" +
                                forward(QUARTERS) * 2, divisions=str(QUARTERS)),
    "forty-dots": score("<direction><direction-type><metronome><beat-unit>quarter</beat-unit>" +
                        "<beat-unit-dot/>" * 40 +
                        "<per-minute>60</per-minute></metronome></direction-type></direction>" +
                        note(1)),
    "tiny-tempo-no-note": score('<sound tempo="0.' + "0" * 300 + '1"/>'),
    "long-notes": score(note(1 << 23) * 1000),
    "long-ties": score(note(1 << 20, '<tie type="start"/>') +
                       note(1 << 20, '<tie type="stop"/><tie type="start"/>') * 20),
    "spaced-divisions": score(note(4), divisions=" 4 "),
    "attribute-defaults": score(note(1), doctype="<!DOCTYPE score-partwise [" + "".join(
        f'<!ATTLIST note a{i} CDATA "x">' for i in range(1000)) + "]>"),
    "namespaced-root": score(note(1), root="mx:score-partwise"),
}

if __name__ == "__main__":
    folder = sys.argv[1]
    for name, text in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as seed:
            seed.write(bytes([NEAREST_TEMPO, 5, 0]) + text.encode())
