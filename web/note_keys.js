'use strict';
// Editing a song's notes in the compact view: a cursor on a step of a
// part, moved by the arrows or a click, and the keys that put a note or a
// rest there, change the note under it, or take it out; each change is
// one of the core's entry edits, and each note put is heard.

function tonbrelNoteKeys(page, editor) {
  const {core, byId} = page;
  const kPartCount = 3;
  const kStepsPerPart = core.tonbrel_steps_per_part();
  const kLetters = {c: 1, d: 2, e: 3, f: 4, g: 5, a: 6, b: 7};
  const kNames = ['', 'do', 're', 'mi', 'fa', 'so', 'la', 'si'];
  const kAccidentals = {'#': 1, '+': 1, '-': 2, '=': 0};
  const kAccidentalMarks = ['', '#', 'b'];
  const kEntryFields = 8;
  const kCursorClass = 'tonbrel-cursor';
  const kEntryClass = 'tonbrel-entry';

  const cursor = {part: 0, step: 0};
  let octave = 4;
  let length = 1;  // the typing length, in steps
  let editing = false;
  let drag = null;

  // The entry that holds the cursor's step, or null.
  function entryAt(part, step) {
    const kind = core.tonbrel_entry_at(page.chosenSong(), part, step);
    if (kind < 0) return null;
    const numbers = new Int32Array(page.bytes(kEntryFields * 4).buffer);
    const [start, steps, , noteNumber, entryOctave, accidental, , key] = numbers;
    return {kind, start, length: steps, noteNumber, octave: entryOctave, accidental, key};
  }

  function entryText(entry) {
    if (!entry) return 'nothing yet';
    const steps = entry.length + ' step' + (entry.length === 1 ? '' : 's');
    if (entry.kind === 1) return 'a rest of ' + steps;
    if (entry.kind === 2) return 'a step word as it stands';
    return kNames[entry.noteNumber] + kAccidentalMarks[entry.accidental] + entry.octave + ', ' + steps;
  }

  // The cursor's cells scrolled into the view once the frame is laid out,
  // rather than in the key's handler, which then lays out nothing itself.
  let keptInView = null;
  function keepInView(cells) {
    if (!cells) return;
    if (keptInView === null) {
      requestAnimationFrame(() => {
        const [top, , bottom] = keptInView;
        keptInView = null;
        if (!bottom.isConnected) return;
        page.showInView(bottom);
        page.showInView(top);
      });
    }
    keptInView = cells;
  }

  let marked = [];  // the cells that show the cursor and its entry

  function showCursor() {
    const cells = page.viewCells();
    for (const cell of marked) cell.classList.remove(kCursorClass, kEntryClass);
    marked = [];
    if (!editing || page.chosenSong() < 0) return;
    const entry = entryAt(cursor.part, cursor.step);
    const part = cells[cursor.part] || [];
    if (entry) {
      for (let step = entry.start; step < entry.start + entry.length; ++step) {
        for (const cell of part[step] || []) cell.classList.add(kEntryClass);
        marked.push(...(part[step] || []));
      }
    }
    for (const cell of part[cursor.step] || []) cell.classList.add(kCursorClass);
    marked.push(...(part[cursor.step] || []));
    keepInView(part[cursor.step]);
    byId('cursor-status').textContent = 'Part ' + (cursor.part + 1) + ', step ' +
        (cursor.step + 1) + ': ' + entryText(entry) + '. Typing octave ' + octave +
        ', ' + length + ' step' + (length === 1 ? '' : 's') + '.';
  }

  function setLength(steps) {
    length = steps;
    byId('typing-length').value = String(steps);
  }

  function placeCursor(part, step) {
    cursor.part = Math.max(0, Math.min(kPartCount - 1, part));
    cursor.step = Math.max(0, Math.min(kStepsPerPart - 1, step));
  }

  function moveTo(part, step) {
    placeCursor(part, step);
    showCursor();
  }

  // The song shown again after a change, and the cursor with it.
  const changed = () => page.songChanged(page.chosenSong(), cursor.part);

  // A note or rest in place of the entry under the cursor, or before it;
  // the entry that then holds the cursor's step, or null where refused.
  function put(noteNumber, accidental, noteOctave, steps, insert) {
    const song = page.chosenSong();
    const done = editor.edit(() => core.tonbrel_put_entry(
        song, cursor.part, cursor.step, insert ? 1 : 0, noteNumber, accidental, noteOctave, steps));
    return done ? entryAt(cursor.part, cursor.step) : null;
  }

  function typeNote(noteNumber) {
    const accidental = noteNumber ? core.tonbrel_key_accidental(page.chosenSong(), noteNumber) : 0;
    const entry = put(noteNumber, accidental, octave, length, false);
    if (!entry) return;
    placeCursor(cursor.part, entry.start + entry.length);
    changed();
    if (entry.key) page.soundKey(entry.key, cursor.part);
  }

  // The entry under the cursor again with one thing of it changed.
  function reshape(change) {
    const entry = entryAt(cursor.part, cursor.step);
    if (!entry || entry.kind === 2) return;
    const next = {...entry, ...change(entry)};
    const note = entry.kind === 0 ? next.noteNumber : 0;
    const made = put(note, next.accidental, next.octave, next.length, false);
    if (!made) return;
    setLength(made.length);
    changed();
    if (made.key && made.key !== entry.key) page.soundKey(made.key, cursor.part);
  }

  function remove(step) {
    const song = page.chosenSong();
    if (editor.edit(() => core.tonbrel_delete_entry(song, cursor.part, step))) changed();
  }

  function backspace() {
    const before = cursor.step > 0 ? entryAt(cursor.part, cursor.step - 1) : null;
    if (!before) return;
    cursor.step = before.start;
    remove(before.start);
  }

  const keys = {
    ArrowLeft: () => moveTo(cursor.part, cursor.step - 1),
    ArrowRight: () => moveTo(cursor.part, cursor.step + 1),
    ArrowUp: () => moveTo(cursor.part - 1, cursor.step),
    ArrowDown: () => moveTo(cursor.part + 1, cursor.step),
    Home: () => moveTo(cursor.part, 0),
    End: () => moveTo(cursor.part, core.tonbrel_played_steps(page.chosenSong())),
    'Shift+ArrowRight': () => reshape((entry) => ({length: entry.length + 1})),
    'Shift+ArrowLeft': () => reshape((entry) => ({length: entry.length - 1})),
    r: () => typeNote(0),
    Insert: () => {
      if (put(0, 0, octave, 1, true)) changed();
    },
    Delete: () => remove(cursor.step),
    Backspace: backspace,
    Enter: () => page.playFrom(cursor.step),
  };

  function keyName(event) {
    const shifted = event.shiftKey && event.key.startsWith('Arrow');
    return (shifted ? 'Shift+' : '') + (event.key.length === 1 ? event.key.toLowerCase() : event.key);
  }

  function onKey(event) {
    if (!editing || event.ctrlKey || event.metaKey || event.altKey) return;
    const name = keyName(event);
    let action = keys[name];
    if (name in kLetters) action = () => typeNote(kLetters[name]);
    if (event.key in kAccidentals) {
      action = () => reshape(() => ({accidental: kAccidentals[event.key]}));
    }
    if (/^[1-8]$/.test(event.key)) {
      action = () => {
        octave = Number(event.key);
        showCursor();
        reshape(() => ({octave}));
      };
    }
    if (!action) return;
    event.preventDefault();
    event.stopPropagation();
    action();
  }

  // The step and part of a cell of the view, or null.
  function placeOf(cell) {
    const cells = page.viewCells();
    for (let part = 0; part < cells.length; ++part) {
      const step = cells[part].findIndex((cells) => cells && cells.includes(cell));
      if (step >= 0) return {part, step};
    }
    return null;
  }

  function onPointerDown(event) {
    if (!editing) return;
    const place = placeOf(event.target.closest('#view-song span'));
    if (!place) return;
    event.preventDefault();
    byId('view').focus();
    moveTo(place.part, place.step);
    drag = place;
  }

  // A note dragged from one of its steps to another ends there.
  function onPointerUp(event) {
    const from = drag;
    drag = null;
    if (!editing || !from) return;
    const place = placeOf(event.target.closest && event.target.closest('#view-song span'));
    if (!place || place.part !== from.part || place.step === from.step) return;
    cursor.step = from.step;
    reshape((entry) => ({length: Math.max(1, place.step - entry.start + 1)}));
  }

  function setEditing(on) {
    editing = on;
    byId('edit-notes').setAttribute('aria-pressed', String(on));
    byId('edit-keys').hidden = !on;
    byId('typing').hidden = !on;
    byId('view').classList.toggle('editing', on);
    if (on) byId('view').focus();
    showCursor();
  }

  byId('edit-notes').addEventListener('click', () => setEditing(!editing));
  byId('typing-length').addEventListener('change', (event) => {
    const steps = Math.round(Number(event.target.value));
    setLength(steps >= 1 && steps <= kStepsPerPart ? steps : length);
    showCursor();
  });
  byId('view').addEventListener('keydown', onKey);
  byId('view').addEventListener('pointerdown', onPointerDown);
  document.addEventListener('pointerup', onPointerUp);
  return {showCursor, isEditing: () => editing, moveTo};
}
