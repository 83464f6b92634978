'use strict';
// A score into a slot: a MusicXML document, a compressed .mxl or a MIDI
// file, chosen for the chosen song or dropped on a song of the list, read
// and mapped by the core as tonbrel-import reads and maps it, with its
// strict, lines and measures options. The import is one change, undone as
// one; its warnings are listed under the controls, and a refusal is said
// as the program says it.

function tonbrelScoreImport(page, editor) {
  const {core, byId} = page;
  const encoder = new TextEncoder();
  const kDropClass = 'drop-target';
  let imports = 0;  // ended, for whoever waits on the next

  // The options' texts in the core's option room: the lines, then the
  // measures; a text too long for the room is refused there by its size.
  function putOptions() {
    const lines = encoder.encode(byId('import-lines').value.trim());
    const measures = encoder.encode(byId('import-measures').value.trim());
    const room = new Uint8Array(core.memory.buffer, core.tonbrel_option_room(),
                                core.tonbrel_option_room_size());
    if (lines.length + measures.length <= room.length) {
      room.set(lines);
      room.set(measures, lines.length);
    }
    return [lines.length, measures.length];
  }

  function showWarnings(name, song, warnings) {
    const report = byId('import-report');
    const heading = document.createElement('p');
    heading.textContent = name + ' is song ' + song +
        (warnings.length ? ', with ' + warnings.length +
         (warnings.length === 1 ? ' warning:' : ' warnings:') : '.');
    const list = document.createElement('ul');
    for (const warning of warnings) {
      const item = document.createElement('li');
      item.textContent = warning;
      list.append(item);
    }
    report.replaceChildren(heading, ...(warnings.length ? [list] : []));
  }

  // The file's bytes into the score room where they fit; a larger file is
  // not read, and the core refuses it by its size alone.
  async function importFile(song, file) {
    byId('import-report').replaceChildren();
    const size = file.size;
    if (size <= core.tonbrel_score_room_size()) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      new Uint8Array(core.memory.buffer, core.tonbrel_score_room(), size).set(bytes);
    }
    const [lines, measures] = putOptions();
    const strict = byId('import-strict').checked ? 1 : 0;
    let refusal = 0;
    const changed = editor.edit(() => {
      refusal = core.tonbrel_import_score(song, size, strict, lines, measures);
      return refusal;
    });
    if (refusal > 0) {
      page.say(file.name + ' was not imported: ' + page.text(refusal));
    } else {
      const warnings = page.text(core.tonbrel_write_import_warnings()).split('\n');
      showWarnings(file.name, song, warnings.filter((line) => line !== ''));
      if (changed) page.slotsChanged(song);
    }
    byId('import-report').dataset.imports = String(++imports);
  }

  byId('score-file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    const song = page.chosenSong();
    if (file && song >= 0) importFile(song, file);
    event.target.value = '';
  });

  // The song under a file dragged over the list, marked.
  const list = byId('song-list');
  const itemAt = (event) => event.target.closest && event.target.closest('#song-list > li');
  const unmark = () => {
    for (const item of list.querySelectorAll('.' + kDropClass)) item.classList.remove(kDropClass);
  };
  list.addEventListener('dragover', (event) => {
    const item = itemAt(event);
    if (item && item.classList.contains(kDropClass)) return;
    unmark();
    if (item) item.classList.add(kDropClass);
  });
  list.addEventListener('dragleave', (event) => {
    if (!list.contains(event.relatedTarget)) unmark();
  });

  // The song that a drop lands on, or -1 where it lands elsewhere.
  function dropSong(event) {
    unmark();
    const item = itemAt(event);
    return item ? Number(item.dataset.song) : -1;
  }

  return {importFile, dropSong};
}
