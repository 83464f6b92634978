'use strict';
// The song's fields in the page's form: its name, tempo, tone, key and the
// three parts' volumes, each shown from the bank and changed through the
// core's edit, as tonbrel-edit changes it.

function tonbrelFields(page, editor) {
  const {core, byId} = page;
  const kNoStandardKey = 99;
  const kPartCount = 3;
  const kVolumes = [[1, 'loud'], [2, 'middle'], [3, 'soft']];
  const encoder = new TextEncoder();

  function option(select, value, text) {
    const item = document.createElement('option');
    item.value = String(value);
    item.textContent = text;
    select.append(item);
  }

  const keyText = (fifths) => (fifths === 0 ? 'no sharp or flat'
      : Math.abs(fifths) + (fifths > 0 ? ' sharp' : ' flat') + (Math.abs(fifths) > 1 ? 's' : ''));

  function makeChoices() {
    for (let row = 0; row < core.tonbrel_tempo_row_count(); ++row) {
      const code = core.tonbrel_tempo_row_code(row);
      option(byId('field-tempo'), code,
             (row + 1) + ': ' + core.tonbrel_tempo_row_bpm(row) + ' BPM (code ' + code + ')');
    }
    for (const id of ['field-tone-a', 'field-tone-b']) {
      for (let selector = 0; selector <= 2; ++selector) option(byId(id), selector, String(selector));
    }
    for (let fifths = -5; fifths <= 5; ++fifths) option(byId('field-key'), fifths, keyText(fifths));
    for (let part = 0; part < kPartCount; ++part) {
      for (const [code, word] of kVolumes) option(byId('field-volume-' + (part + 1)), code, code + ' ' + word);
    }
  }

  // A select shows `value`, with an option of its own where the choices
  // lack it (a code or key that no edit of the page makes).
  function choose(select, value, text) {
    for (const item of select.querySelectorAll('.stored')) item.remove();
    if (!Array.from(select.options).some((item) => item.value === String(value))) {
      option(select, value, text);
      select.lastElementChild.className = 'stored';
    }
    select.value = String(value);
  }

  function showNameRoom(song) {
    const left = core.tonbrel_name_room() - core.tonbrel_name_size(song);
    byId('name-room').textContent = left + ' byte' + (left === 1 ? '' : 's') + ' left';
  }

  // What the form shows, so that showing the same again changes nothing.
  let shown = '';

  function show(song) {
    const values = [song, page.songName(song), core.tonbrel_tempo_code(song),
                    core.tonbrel_tone_selector(song, 0), core.tonbrel_tone_selector(song, 1),
                    core.tonbrel_key_fifths(song)];
    for (let part = 0; part < kPartCount; ++part) values.push(core.tonbrel_volume_code(song, part));
    if (values.join('\n') === shown) return;
    shown = values.join('\n');
    byId('field-name').value = page.songName(song);
    showNameRoom(song);
    const code = core.tonbrel_tempo_code(song);
    choose(byId('field-tempo'), code, 'code ' + code + ' (not in the table)');
    byId('field-bpm').value = '';
    byId('field-tone-a').value = String(core.tonbrel_tone_selector(song, 0));
    byId('field-tone-b').value = String(core.tonbrel_tone_selector(song, 1));
    const fifths = core.tonbrel_key_fifths(song);
    choose(byId('field-key'), fifths, fifths === kNoStandardKey ? 'key bytes of no standard key' : keyText(fifths));
    for (let part = 0; part < kPartCount; ++part) {
      const volume = core.tonbrel_volume_code(song, part);
      choose(byId('field-volume-' + (part + 1)), volume, 'code ' + volume);
    }
  }

  // The name's UTF-8 bytes go to the core's text room, cut where it ends.
  function setName(song, text) {
    const bytes = encoder.encode(text).subarray(0, core.tonbrel_text_room_size());
    new Uint8Array(core.memory.buffer, core.tonbrel_text_room(), bytes.length).set(bytes);
    let kept = 0;
    const changed = editor.edit(() => {
      kept = core.tonbrel_set_name(song, bytes.length);
      return 0;
    });
    const notes = [];
    if (kept & 1) notes.push('a character that Shift-JIS lacks became "?"');
    if (kept & 2) notes.push('the name was cut to fit its ' + core.tonbrel_name_room() + ' bytes');
    if (notes.length) page.say('The name was changed: ' + notes.join('; ') + '.');
    return changed;
  }

  const number = (id) => Number(byId(id).value);

  const changes = {
    'field-name': (song) => setName(song, byId('field-name').value),
    'field-tempo': (song) => editor.edit(() => core.tonbrel_set_tempo_code(song, number('field-tempo'))),
    'field-bpm': (song) => editor.edit(() => core.tonbrel_set_tempo_speed(song, number('field-bpm'))),
    'field-tone-a': (song) => editor.edit(() => core.tonbrel_set_tone(song, number('field-tone-a'), number('field-tone-b'))),
    'field-key': (song) => editor.edit(() => core.tonbrel_set_key(song, number('field-key'))),
  };
  changes['field-tone-b'] = changes['field-tone-a'];
  for (let part = 0; part < kPartCount; ++part) {
    changes['field-volume-' + (part + 1)] = (song) =>
        editor.edit(() => core.tonbrel_set_volume(song, part, number('field-volume-' + (part + 1))));
  }

  makeChoices();
  for (const [id, change] of Object.entries(changes)) {
    byId(id).addEventListener('change', () => {
      const song = page.chosenSong();
      if (song < 0) return;
      change(song);
      // A refused change shows the song's own value again.
      shown = '';
      page.songChanged(song);
    });
  }
  byId('fields').addEventListener('submit', (event) => event.preventDefault());
  return {show};
}
