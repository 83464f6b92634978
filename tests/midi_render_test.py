"""Plays and engraves a demo song's MIDI file with the programs people use.

usage: midi_render_test.py sound|engraving PROGRAM DEMO_BANK OUTPUT_DIR

sound: fluidsynth renders song 1 to WAV; sox shows that it is not silent
and that its sound ends when its last note does, within half a second.
engraving: MuseScore 3 imports the file and exports MusicXML, whose key,
tempo and first bar are checked, and a picture of the score into
OUTPUT_DIR. Each exits 77 (skipped), saying why, when its tool is missing.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True  # a test run leaves the source tree as it was
from skips import skip  # noqa: E402

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
# Song 1 of the demo bank: 48 steps at 126 BPM, in G major.
SONG = "1"
SOUND_SECONDS = 48 * 60 / 126
FIRST_BAR = [("G", 4), ("G", 4), ("D", 5), ("D", 5)]


def check(holds, what):
    if not holds:
        print("FAILED: " + what)
        sys.exit(1)
    print("ok: " + what)


def make_song_file(program, bank, folder):
    shutil.copy(bank, os.path.join(folder, "demo.bank"))
    path = os.path.join(folder, "song.mid")
    with open(path, "wb") as out:
        subprocess.run([program, SONG, os.path.join(folder, "demo.bank")], stdout=out,
                       check=True)
    return path


def seconds(path):
    return float(subprocess.run(["soxi", "-D", path], capture_output=True, text=True,
                                check=True).stdout)


def test_sound(song, folder):
    for tool in ("fluidsynth", "sox", "soxi"):
        if not shutil.which(tool):
            skip(f"no {tool} (apt-get install --no-install-recommends fluidsynth sox)")
    if not os.path.exists(SOUND_FONT):
        skip("no General MIDI sound font (apt-get install fluid-soundfont-gm)")
    wav = os.path.join(folder, "song.wav")
    subprocess.run(["fluidsynth", "-ni", "-g", "1", "-r", "44100", "-F", wav, SOUND_FONT,
                    song], capture_output=True, check=True)
    stat = subprocess.run(["sox", wav, "-n", "stat"], capture_output=True, text=True,
                          check=True).stderr
    rms = float(re.search(r"RMS\s+amplitude:\s+([\d.]+)", stat).group(1))
    check(rms > 0.001, f"the sound is not silent (RMS {rms})")
    # The tail of silence after the last note varies: cut it, then measure.
    sounding = os.path.join(folder, "sounding.wav")
    subprocess.run(["sox", wav, sounding, "reverse", "silence", "1", "0.01", "-50d",
                    "reverse"], check=True)
    ends = seconds(sounding)
    check(abs(ends - SOUND_SECONDS) <= 0.5,
          f"the sound ends at {ends:.2f} s, its notes at {SOUND_SECONDS:.2f} s")


def musescore(args, folder):
    runtime = os.path.join(folder, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime,
                       HOME=folder)
    subprocess.run(["timeout", "300", "mscore3"] + args, env=environment,
                   capture_output=True, check=True)


def test_engraving(song, folder, output_dir):
    if not shutil.which("mscore3"):
        skip("no MuseScore 3 (apt-get install musescore3)")
    xml = os.path.join(folder, "song.musicxml")
    musescore(["-o", xml, song], folder)
    root = ElementTree.parse(xml).getroot()
    fifths = [int(f.text) for f in root.iter("fifths")]
    check(fifths and all(f == 1 for f in fifths), f"every part is in G major ({fifths})")
    tempos = [float(s.get("tempo")) for s in root.iter("sound") if s.get("tempo")]
    check(tempos[:1] == [126.0], f"the tempo is 126 ({tempos[:1]})")
    first_part = root.find("part")
    first_bar = [(n.findtext("pitch/step"), int(n.findtext("pitch/octave")))
                 for n in first_part.find("measure").iter("note") if n.find("pitch") is not None]
    check(first_bar == FIRST_BAR, f"the first bar is G4 G4 D5 D5 ({first_bar})")
    os.makedirs(output_dir, exist_ok=True)
    # MuseScore writes one picture a page: demo-score-1.png.
    musescore(["-T", "10", "-r", "100", "-o", os.path.join(output_dir, "demo-score.png"), song],
              folder)
    check(os.path.getsize(os.path.join(output_dir, "demo-score-1.png")) > 10000,
          "the score's picture is drawn")


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ("sound", "engraving"):
        print(__doc__)
        return 2
    kind, program, bank, output_dir = sys.argv[1:]
    with tempfile.TemporaryDirectory() as folder:
        song = make_song_file(program, bank, folder)
        if kind == "sound":
            test_sound(song, folder)
        else:
            test_engraving(song, folder, output_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
