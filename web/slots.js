'use strict';
// The chosen song's slot: cleared, copied over another slot, moved there
// (its own left empty) or swapped with it, by the buttons beside the list
// or, in the list, by Alt with the arrows (swap with the next or the one
// before) and Delete (clear).

function tonbrelSlots(page, editor) {
  const {core, byId} = page;
  const kSongCount = core.tonbrel_song_count();
  const target = byId('slot-target');

  for (let song = 0; song < kSongCount; ++song) {
    const item = document.createElement('option');
    item.value = String(song);
    target.append(item);
  }

  // Each slot by its song's name; the chosen song's own is no target.
  function showTargets() {
    const chosen = page.chosenSong();
    Array.from(target.options).forEach((item, song) => {
      const text = song + '. ' + (page.songName(song) || '(no name)');
      if (item.textContent !== text) item.textContent = text;
      item.disabled = song === chosen;
    });
    if (Number(target.value) === chosen) target.value = chosen === 0 ? '1' : '0';
    for (const id of ['copy-song', 'move-song', 'swap-songs', 'clear-song', 'slot-target',
                      'score-file']) {
      byId(id).disabled = chosen < 0;
    }
  }

  // The change, then the list and the song shown at `show`.
  function change(action, show) {
    if (editor.edit(action)) page.slotsChanged(show);
  }

  const to = () => Number(target.value);
  const actions = {
    'copy-song': (song) => change(() => core.tonbrel_copy_song(song, to()), to()),
    'move-song': (song) => change(() => core.tonbrel_move_song(song, to()), to()),
    'swap-songs': (song) => change(() => core.tonbrel_swap_songs(song, to()), to()),
    'clear-song': (song) => change(() => core.tonbrel_clear_song(song), song),
  };

  for (const [id, action] of Object.entries(actions)) {
    byId(id).addEventListener('click', () => {
      const song = page.chosenSong();
      if (song >= 0 && (id === 'clear-song' || to() !== song)) action(song);
    });
  }

  byId('song-list').addEventListener('keydown', (event) => {
    const song = page.chosenSong();
    if (song < 0) return;
    const by = {ArrowUp: -1, ArrowDown: 1}[event.key];
    if (event.altKey && by && song + by >= 0 && song + by < kSongCount) {
      event.preventDefault();
      event.stopImmediatePropagation();
      change(() => core.tonbrel_swap_songs(song, song + by), song + by);
    } else if (event.key === 'Delete') {
      event.preventDefault();
      change(() => core.tonbrel_clear_song(song), song);
    }
  }, true);

  return {showTargets};
}
