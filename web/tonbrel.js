'use strict';
// The page: opens a bank in the core (the module embedded above), lists its
// songs, shows a song in its own compact view or as the exact sheet in a
// sandboxed frame, plays its notes with voices made here, and hands out the
// files that the programs write. Every byte of a view, a sheet, a list or a
// file comes from the core.

(function () {
  const kPartCount = 3;
  // A note as the core writes it: part, onset, length, key and velocity,
  // each a 32-bit number.
  const kNoteFields = 5;
  const kStartDelay = 0.05;  // seconds between Play and the first note
  const kAttack = 0.005;
  const kRelease = 0.03;
  const kVoiceLevel = 0.3;  // the gain of a voice at velocity 127
  const kPlayingClass = 'tonbrel-playing';
  // Put before the sheet in its frame: the mark of the playing step, and a
  // part that is out of view is laid out only when it comes into view (its
  // lists are the boxes around its table).
  const kSheetStyle = '<style>body > dl { content-visibility: auto; ' +
      'contain-intrinsic-size: auto 2600px; } .' + kPlayingClass +
      ' { background: #ffd54f; outline: 1px solid #e0a800; }</style>';

  const utf8 = new TextDecoder();
  const shiftJis = new TextDecoder('shift_jis');
  const byId = (id) => document.getElementById(id);

  let core = null;
  let editor = null;
  let fields = null;
  let noteKeys = null;
  let slots = null;
  let scoreImport = null;
  let bankName = 'bank';
  let bankFileName = '';
  let openings = 0;
  let chosenSong = -1;

  // The core ------------------------------------------------------------

  // The WASI calls that the libraries link: expat's hash salt from the
  // browser's random numbers, an empty environment, and the rest never
  // made.
  const unused = () => 52;  // ENOSYS
  const words = (at, ...values) => new Uint32Array(core.memory.buffer, at, values.length)
      .set(values);
  const system = {
    fd_close: unused, fd_seek: unused, fd_write: unused,
    environ_sizes_get: (count, size) => (words(count, 0), words(size, 0), 0),
    environ_get: () => 0,
    random_get: (at, size) => (crypto.getRandomValues(new Uint8Array(core.memory.buffer, at, size)), 0),
    proc_exit: (status) => { throw new Error('the core stopped (' + status + ')'); },
  };

  // The bytes that a script element of the page holds, gzipped in base64.
  async function embeddedBytes(id) {
    const text = byId(id).textContent.trim();
    const packed = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    const stream = new Blob([packed]).stream().pipeThrough(
        new DecompressionStream('gzip'));
    return new Response(stream).arrayBuffer();
  }

  async function startCore() {
    const bytes = await embeddedBytes('core-module');
    const {instance} = await WebAssembly.instantiate(
        bytes, {wasi_snapshot_preview1: system});
    core = instance.exports;
    core._initialize();
  }

  // The bytes of the output that the core's last write made.
  function output(size) {
    return new Uint8Array(core.memory.buffer, core.tonbrel_output(), size)
        .slice();
  }

  const songName = (song) => utf8.decode(output(core.tonbrel_write_song_name(song)));
  const sheetBytes = (song) => output(core.tonbrel_write_sheet(song));

  function songNotes(song) {
    const count = core.tonbrel_write_notes(song);
    const numbers = new Int32Array(output(count * kNoteFields * 4).buffer);
    const notes = [];
    for (let at = 0; at < numbers.length; at += kNoteFields) {
      const [part, onset, length, key, velocity] = numbers.subarray(at, at + kNoteFields);
      notes.push({part, onset, length, key, velocity});
    }
    return notes;
  }

  // Opening a bank ------------------------------------------------------

  const count = (number) => number.toLocaleString('en');

  // Why a file is no bank, in a reader's words, with the programs' own.
  function refusalText(file, size, refusal) {
    const why = file.size < size
        ? 'it has ' + count(file.size) + ' byte' + (file.size === 1 ? '' : 's') +
          '; a bank has ' + count(size)
        : 'its first bytes are not those that every song bank begins with';
    return file.name + ': not a song bank: ' + why + ' (' + refusal + ')';
  }

  // Only the file chosen last opens, however long each takes to read; the
  // list is busy until then.
  // The whole file is kept, so that saving keeps every byte after the
  // bank; `handle`, where the browser gave one, is where it is saved.
  async function openBank(file, handle) {
    if (!editor.mayClose()) return;
    const opening = ++openings;
    const list = byId('song-list');
    list.setAttribute('aria-busy', 'true');
    const size = core.tonbrel_bank_size();
    const whole = new Uint8Array(await file.arrayBuffer());
    if (opening !== openings) return;
    list.removeAttribute('aria-busy');
    const bytes = whole.subarray(0, size);
    new Uint8Array(core.memory.buffer, core.tonbrel_bank_room(), size).set(bytes);
    const refusal = core.tonbrel_open_bank(bytes.length);
    if (refusal) {
      byId('message').textContent = refusalText(file, size, utf8.decode(output(refusal)));
      return;
    }
    byId('message').textContent = '';
    bankName = file.name.replace(/\.[^.]*$/, '') || 'bank';
    bankFileName = file.name;
    byId('songs-title').textContent = 'Songs of ' + file.name;
    list.setAttribute('aria-label', 'Songs of ' + file.name);
    document.body.classList.add('has-bank');
    editor.opened(whole, file.name, handle);
    stop();
    showSongList();
    chooseSong(-1);
    byId('download-list').disabled = false;
  }

  // Whether the file begins as every bank does: a bank dropped on a song
  // opens, as anywhere else.
  async function isBank(file) {
    const size = core.tonbrel_bank_size();
    const head = new Uint8Array(await file.slice(0, size).arrayBuffer());
    new Uint8Array(core.memory.buffer, core.tonbrel_bank_room(), head.length).set(head);
    return core.tonbrel_is_bank(head.length) === 1;
  }

  async function openDemo() {
    const bytes = await embeddedBytes('demo-bank');
    openBank(new File([bytes], 'demo.bank'));
  }

  function dropHandlers() {
    let depth = 0;
    document.addEventListener('dragenter', (event) => {
      event.preventDefault();
      if (depth++ === 0) document.body.classList.add('dragging');
    });
    document.addEventListener('dragleave', () => {
      if (--depth === 0) document.body.classList.remove('dragging');
    });
    document.addEventListener('dragover', (event) => event.preventDefault());
    document.addEventListener('drop', async (event) => {
      event.preventDefault();
      depth = 0;
      document.body.classList.remove('dragging');
      const file = event.dataTransfer.files[0];
      const song = scoreImport.dropSong(event);
      if (!file) return;
      if (song >= 0 && !(await isBank(file))) {
        scoreImport.importFile(song, file);
      } else {
        openBank(file);
      }
    });
  }

  // The song list -------------------------------------------------------

  const listItems = () => Array.from(byId('song-list').children);
  const shownItems = () => listItems().filter((item) => item.offsetParent !== null);

  function showSongList() {
    const list = byId('song-list');
    list.replaceChildren();
    for (let song = 0; song < core.tonbrel_song_count(); ++song) {
      const item = document.createElement('li');
      item.id = 'song-' + song;
      item.setAttribute('role', 'option');
      item.setAttribute('aria-selected', 'false');
      item.dataset.song = song;
      if (core.tonbrel_played_steps(song) <= 0) item.classList.add('empty');
      const name = songName(song);
      const length = stepsText(song);
      // The option's name is its text: the spans, a space between each.
      const parts = [['number', String(song)], ['name', name], ['steps', length]];
      for (const [kind, text] of parts) {
        const span = document.createElement('span');
        span.className = kind;
        span.textContent = text;
        if (item.firstChild) item.append(' ');
        item.append(span);
      }
      item.addEventListener('click', () => {
        setActive(item);
        chooseSong(song);
      });
      list.append(item);
    }
    setActive(list.firstElementChild);
  }

  // "48 steps", or "256 steps (stored 32767)" where the stored count is
  // not the one played; "empty" for a song of no step.
  function stepsText(song) {
    const played = core.tonbrel_played_steps(song);
    const stored = core.tonbrel_step_count(song);
    const text = played > 0 ? played + ' step' + (played === 1 ? '' : 's') : 'empty';
    return stored === played ? text : text + ' (stored ' + stored + ')';
  }

  function setActive(item) {
    for (const other of listItems()) other.classList.remove('active');
    if (!item) return;
    item.classList.add('active');
    byId('song-list').setAttribute('aria-activedescendant', item.id);
    item.scrollIntoView({block: 'nearest'});
  }

  function onListKey(event) {
    const items = shownItems();
    const active = items.indexOf(document.querySelector('#song-list .active'));
    const moves = {ArrowDown: 1, ArrowUp: -1, Home: -items.length, End: items.length};
    if (event.key in moves) {
      event.preventDefault();
      const at = Math.max(0, Math.min(items.length - 1, active + moves[event.key]));
      setActive(items[at]);
    } else if ((event.key === 'Enter' || event.key === ' ') && active >= 0) {
      event.preventDefault();
      chooseSong(Number(items[active].dataset.song));
    }
  }

  // The song's views and their marks -----------------------------------

  // The compact view (the printable page's layout, in the page) is shown
  // first; the exact sheet, in its sandboxed frame, is made when it is
  // first shown for a song. Each view's cells of each step in each part:
  // songView.cells()[part][step] and sheetCells[part][step].
  let sheetCells = [];
  let sheetShown = false;
  let markedStep = -1;

  function chooseSong(song) {
    stop();
    chosenSong = song;
    for (const item of listItems()) {
      item.setAttribute('aria-selected', String(Number(item.dataset.song) === song));
    }
    byId('song').hidden = song < 0;
    document.title = song < 0 ? bankFileName + ' \u2013 tonbrel'
                              : song + '. ' + songName(song) + ' \u2013 ' + bankFileName;
    editor.showState();
    slots.showTargets();
    if (song < 0) return;
    byId('song-title').textContent = song + '. ' + songName(song);
    fields.show(song);
    // A song of no step has nothing to play or to write.
    const empty = core.tonbrel_played_steps(song) <= 0;
    for (const id of ['play', 'stop', ...Object.keys(songDownloads)]) {
      byId(id).disabled = empty;
    }
    markedStep = -1;
    sheetCells = [];
    songView.show(song);
    byId('sheet').dataset.ready = '';
    if (sheetShown) showSheet(shiftJis.decode(sheetBytes(song)));
    showPosition(0);
    noteKeys.showCursor();
  }

  // Text set only where it changed, so that an edit lays out no more of
  // the page than it changes.
  function setText(element, text) {
    if (element.textContent !== text) element.textContent = text;
  }

  // The song again after an edit: its place in the list, its title, its
  // views and fields; the player stops where it was.
  function songChanged(song, part = -1) {
    pause();
    const item = byId('song-' + song);
    const name = songName(song);
    const renamed = item.querySelector('.name').textContent !== name;
    item.classList.toggle('empty', core.tonbrel_played_steps(song) <= 0);
    setText(item.querySelector('.name'), name);
    setText(item.querySelector('.steps'), stepsText(song));
    if (renamed) slots.showTargets();
    if (song !== chosenSong) return;
    document.title = song + '. ' + songName(song) + ' \u2013 ' + bankFileName;
    editor.showState();
    byId('song-title').textContent = song + '. ' + songName(song);
    const empty = core.tonbrel_played_steps(song) <= 0;
    for (const id of ['play', 'stop', ...Object.keys(songDownloads)]) byId(id).disabled = empty;
    fields.show(song);
    const step = markedStep;
    markedStep = -1;
    songView.show(song, part);
    sheetCells = [];
    byId('sheet').dataset.ready = '';
    if (sheetShown) showSheet(shiftJis.decode(sheetBytes(song)));
    markStep(Math.min(step, core.tonbrel_played_steps(song) - 1));
    showPosition(Math.max(0, player.fromPosition));
    noteKeys.showCursor();
  }

  // The list again after a slot changed, with `song` chosen.
  function slotsChanged(song) {
    stop();
    showSongList();
    setActive(byId('song-' + song));
    chooseSong(song);
  }

  // Any song may have changed: each is shown again where it did.
  function undoOrRedo(change) {
    if (!change()) return;
    for (let song = 0; song < core.tonbrel_song_count(); ++song) {
      if (song !== chosenSong) songChanged(song);
    }
    if (chosenSong >= 0) songChanged(chosenSong);
  }

  // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, where no text field
  // takes them for its own text.
  function onUndoKey(event) {
    if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
    const key = event.key.toLowerCase();
    if (key !== 'z' && key !== 'y') return;
    const target = event.target;
    if (target.closest && target.closest('input[type="text"], input[type="number"], textarea')) return;
    event.preventDefault();
    undoOrRedo(key === 'y' || event.shiftKey ? editor.redo : editor.undo);
  }

  // The view's cells of the song shown: cells()[part][step].
  let songView = null;

  // The step whose cell `cell` is, in the view or the sheet, or -1.
  function stepOfCell(cells, cell) {
    for (const part of cells) {
      const step = part.findIndex((step) => step && step.includes(cell));
      if (step >= 0) return step;
    }
    return -1;
  }

  function playFromCell(cells, cell) {
    const step = stepOfCell(cells, cell);
    if (step < 0) return;
    seek(step);
    play();
  }

  function showViewOrSheet(sheet) {
    sheetShown = sheet;
    byId('show-view').setAttribute('aria-pressed', String(!sheet));
    byId('show-sheet').setAttribute('aria-pressed', String(sheet));
    byId('view').hidden = sheet;
    byId('sheet').hidden = !sheet;
    byId('zoom-in').parentElement.hidden = sheet;
    if (sheet && byId('sheet').dataset.ready !== String(chosenSong)) {
      showSheet(shiftJis.decode(sheetBytes(chosenSong)));
    } else {
      showMarkedStep();
    }
  }

  // A new frame for each sheet, so that each one loads afresh and none
  // joins the page's history.
  function showSheet(sheet) {
    const frame = document.createElement('iframe');
    frame.id = 'sheet';
    frame.title = 'Sheet of song ' + chosenSong + ', ' + songName(chosenSong);
    frame.setAttribute('sandbox', 'allow-same-origin');
    frame.hidden = !sheetShown;
    frame.addEventListener('load', onSheetLoad);
    frame.srcdoc = kSheetStyle + sheet;
    byId('sheet').replaceWith(frame);
  }

  function onSheetLoad() {
    const sheet = byId('sheet').contentDocument;
    if (!sheet || chosenSong < 0) return;
    // The sheet is a fragment: its frame's document says its language and
    // its name, which readers and screen readers need.
    sheet.documentElement.lang = 'ja';
    sheet.title = byId('sheet').title;
    sheetCells = Array.from(sheet.querySelectorAll('table'), (table) => {
      const names = table.querySelectorAll('th[rowspan="2"]');
      const numbers = table.querySelectorAll('th[colspan="2"]');
      return Array.from(numbers, (number, step) => [names[step], number]);
    });
    // A step's name or number, clicked, plays from that step.
    sheet.addEventListener('click', (event) => {
      const cell = event.target.closest && event.target.closest('th');
      if (cell) playFromCell(sheetCells, cell);
    });
    sheet.addEventListener('keydown', onShortcut);
    const step = markedStep;
    markedStep = -1;
    markStep(step);
    byId('sheet').dataset.ready = chosenSong;
  }

  function markCells(cells, step) {
    for (const part of cells) {
      for (const cell of part[markedStep] || []) cell.classList.remove(kPlayingClass);
      for (const cell of part[step] || []) cell.classList.add(kPlayingClass);
    }
  }

  function markStep(step) {
    if (step === markedStep) return;
    markCells(songView.cells(), step);
    markCells(sheetCells, step);
    markedStep = step;
    showMarkedStep();
  }

  // Scrolls the view that is shown to the marked step of the first part
  // that sounds.
  function showMarkedStep() {
    const cells = sheetShown ? sheetCells : songView.cells();
    const shown = cells.findIndex((part, index) => part[markedStep] && audible(index));
    if (shown < 0) return;
    // The last cell first, then the first above it, so that both show.
    const stepCells = cells[shown][markedStep];
    const scroll = sheetShown ? showInSheet : showInView;
    scroll(stepCells[stepCells.length - 1]);
    scroll(stepCells[0]);
  }

  // Scrolls `view`, and never the page, so that `box` shows inside its
  // `frame` (the box of the view's own area).
  function scrollInto(view, box, frame) {
    const into = (start, end, low, high) =>
        (start < low ? start - low : end > high ? end - high : 0);
    view.scrollTop += into(box.top, box.bottom, frame.top, frame.bottom);
    view.scrollLeft += into(box.left, box.right, frame.left, frame.right);
  }

  function showInSheet(cell) {
    const frame = cell.ownerDocument.defaultView;
    scrollInto(cell.ownerDocument.scrollingElement, cell.getBoundingClientRect(),
               {top: 0, left: 0, bottom: frame.innerHeight, right: frame.innerWidth});
  }

  function showInView(cell) {
    const view = byId('view');
    const area = view.getBoundingClientRect();
    scrollInto(view, cell.getBoundingClientRect(), {
      top: area.top, left: area.left,
      bottom: area.top + view.clientHeight, right: area.left + view.clientWidth,
    });
  }

  // The view's size, as a browser's zoom steps go.
  const kZooms = [50, 67, 80, 90, 100, 110, 125, 150, 175, 200];
  let zoom = kZooms.indexOf(100);

  function onZoom(by) {
    zoom = Math.max(0, Math.min(kZooms.length - 1, zoom + by));
    byId('view-song').style.fontSize = kZooms[zoom] + '%';
    byId('zoom-value').textContent = kZooms[zoom] + ' %';
    byId('zoom-out').disabled = zoom === 0;
    byId('zoom-in').disabled = zoom === kZooms.length - 1;
  }

  // "1:05": seconds as minutes and seconds.
  function clockText(seconds) {
    const whole = Math.floor(seconds);
    return Math.floor(whole / 60) + ':' + String(whole % 60).padStart(2, '0');
  }

  function showPosition(step) {
    const steps = core.tonbrel_played_steps(chosenSong);
    const at = Math.max(0, Math.min(step, steps - 1));
    setText(byId('position'), steps > 0 ? 'Step ' + (at + 1) + ' of ' + steps : 'empty');
    const seek = byId('seek');
    if (seek.max !== String(Math.max(0, steps - 1))) seek.max = Math.max(0, steps - 1);
    if (seek.value !== String(at)) seek.value = at;
    seek.disabled = steps <= 0;
    const seconds = secondsPerStep();
    setText(byId('time'),
            steps > 0 ? clockText(at * seconds) + ' / ' + clockText(steps * seconds) : '');
  }

  // Playing -------------------------------------------------------------

  // The position is in steps, a fraction within a step included: from
  // `fromPosition` at `startTime` on the audio clock, `secondsPerStep` a
  // step.
  const player = {
    context: null, master: null, partGains: [], voices: [], notes: [],
    playing: false, fromPosition: 0, startTime: 0, secondsPerStep: 0, endTimer: 0,
  };

  const partControls = [];

  function makePartControls() {
    for (let part = 0; part < kPartCount; ++part) {
      const controls = {};
      for (const kind of ['mute', 'solo']) {
        const label = document.createElement('label');
        const box = document.createElement('input');
        box.type = 'checkbox';
        box.id = kind + '-' + (part + 1);
        box.addEventListener('change', applyPartGains);
        label.append(box, ' ' + (kind === 'mute' ? 'Mute' : 'Solo') + ' part ' + (part + 1));
        byId('parts').append(label);
        controls[kind] = box;
      }
      partControls.push(controls);
    }
  }

  function audible(part) {
    const soloing = partControls.some((controls) => controls.solo.checked);
    const controls = partControls[part];
    return soloing ? controls.solo.checked : !controls.mute.checked;
  }

  function applyPartGains() {
    player.partGains.forEach((gain, part) => {
      gain.gain.value = audible(part) ? 1 : 0;
    });
  }

  const volume = () => Number(byId('volume').value) / 100;

  function ensureContext() {
    if (player.context) return player.context;
    const context = new AudioContext();
    player.master = new GainNode(context, {gain: volume()});
    player.master.connect(context.destination);
    player.partGains = [];
    for (let part = 0; part < kPartCount; ++part) {
      const gain = new GainNode(context);
      gain.connect(player.master);
      player.partGains.push(gain);
    }
    player.context = context;
    applyPartGains();
    return context;
  }

  const keyFrequency = (key) => 440 * Math.pow(2, (key - 69) / 12);

  // A voice's envelope rises at `at`, holds, and falls from `end`.
  function shapeVoice(voice, at, end) {
    const gain = voice.envelope.gain;
    gain.cancelScheduledValues(at);
    gain.setValueAtTime(gain.value, at);
    gain.linearRampToValueAtTime(voice.level, at + kAttack);
    gain.setValueAtTime(voice.level, Math.max(end, at + kAttack));
    gain.linearRampToValueAtTime(0, Math.max(end, at + kAttack) + kRelease);
    voice.oscillator.stop(Math.max(end, at + kAttack) + kRelease);
  }

  function makeVoice(context, note, at, end) {
    const envelope = new GainNode(context, {gain: 0});
    const oscillator = new OscillatorNode(
        context, {type: 'triangle', frequency: keyFrequency(note.key)});
    oscillator.connect(envelope).connect(player.partGains[note.part]);
    const voice = {note, oscillator, envelope, level: kVoiceLevel * note.velocity / 127};
    oscillator.start(at);
    shapeVoice(voice, at, end);
    return voice;
  }

  function startVoice(context, note, at, end) {
    player.voices.push(makeVoice(context, note, at, end));
  }

  // A note typed in the editor, heard on its own for a moment.
  const kTypedNoteSeconds = 0.3;
  const kTypedVelocity = 100;
  function soundKey(key, part) {
    const context = ensureContext();
    if (context.state !== 'running') context.resume().catch(() => {});
    const at = context.currentTime;
    makeVoice(context, {key, part, velocity: kTypedVelocity}, at, at + kTypedNoteSeconds);
  }

  function secondsPerStep() {
    const tempo = Number(byId('tempo').value) / 100;
    return core.tonbrel_microseconds_per_step(chosenSong) / 1e6 / tempo;
  }

  const playedSteps = () => core.tonbrel_played_steps(chosenSong);

  // The position now, a fraction of a step included.
  function position() {
    if (!player.playing) return player.fromPosition;
    const elapsed = Math.max(0, player.context.currentTime - player.startTime);
    return player.fromPosition + elapsed / player.secondsPerStep;
  }

  // Plays on from `from` at `start`: the voices that sound then keep on, at
  // the new tempo, and every note that begins later starts.
  function schedule(from, start) {
    const context = ensureContext();
    const step = secondsPerStep();
    Object.assign(player, {fromPosition: from, startTime: start, secondsPerStep: step});
    const at = (position) => start + (position - from) * step;
    const sounding = new Set();
    for (const voice of player.voices) {
      const end = voice.note.onset + voice.note.length;
      if (voice.note.onset > from || end <= from) {
        voice.oscillator.stop();
      } else {
        shapeVoice(voice, start, at(end));
        sounding.add(voice.note);
      }
    }
    player.voices = player.voices.filter((voice) => sounding.has(voice.note));
    for (const note of player.notes) {
      const end = note.onset + note.length;
      if (end <= from || sounding.has(note)) continue;
      startVoice(context, note, at(Math.max(note.onset, from)), at(end));
    }
    watchForEnd();
  }

  // The audio clock tells when the song has ended; a timer wakes the check
  // where no animation frame comes, as in a hidden tab.
  function secondsLeft() {
    const end = player.startTime + (playedSteps() - player.fromPosition) * player.secondsPerStep;
    return end - player.context.currentTime;
  }

  function watchForEnd() {
    clearTimeout(player.endTimer);
    if (!player.playing) return;
    const left = secondsLeft();
    if (left <= 0) {
      onEnd();
      return;
    }
    player.endTimer = setTimeout(watchForEnd, left * 1000);
  }

  function silence() {
    for (const voice of player.voices) voice.oscillator.stop();
    player.voices = [];
    clearTimeout(player.endTimer);
  }

  function currentStep() {
    return Math.min(Math.floor(position()), playedSteps() - 1);
  }

  function followPlaying() {
    if (!player.playing) return;
    if (secondsLeft() <= 0) {
      onEnd();
      return;
    }
    const step = currentStep();
    markStep(step);
    showPosition(step);
    requestAnimationFrame(followPlaying);
  }

  function play() {
    if (player.playing || chosenSong < 0) return;
    if (playedSteps() <= 0) return;
    player.notes = songNotes(chosenSong);
    const context = ensureContext();
    player.playing = true;
    schedule(player.fromPosition, context.currentTime + kStartDelay);
    byId('play').setAttribute('aria-pressed', 'true');
    requestAnimationFrame(followPlaying);
    if (context.state !== 'running') startSound(context);
  }

  // Audio that the browser does not start is said, and nothing plays.
  async function startSound(context) {
    const fail = (why) => {
      stop();
      byId('message').textContent = 'The sound cannot start in this browser: ' + why;
    };
    try {
      await context.resume();
    } catch (error) {
      fail(error.message || String(error));
      return;
    }
    if (context.state !== 'running') fail('it keeps the audio ' + context.state);
  }

  function pause() {
    if (!player.playing) return;
    player.fromPosition = position();
    player.playing = false;
    silence();
    byId('play').setAttribute('aria-pressed', 'false');
  }

  const togglePlay = () => (player.playing ? pause() : play());

  function stop() {
    pause();
    player.fromPosition = 0;
    markStep(-1);
    if (chosenSong >= 0) showPosition(0);
  }

  // Playing, or ready to play, from the start of `step`.
  function seek(step) {
    const steps = playedSteps();
    if (chosenSong < 0 || steps <= 0) return;
    const to = Math.max(0, Math.min(steps - 1, step));
    if (player.playing) {
      player.voices.forEach((voice) => voice.oscillator.stop());
      player.voices = [];
      schedule(to, player.context.currentTime + kStartDelay);
    } else {
      player.fromPosition = to;
    }
    markStep(to);
    showPosition(to);
  }

  function onEnd() {
    stop();
    if (byId('loop').checked) play();
  }

  // A new tempo plays on from where the song is, inside its step too.
  function onTempo() {
    byId('tempo-value').textContent = byId('tempo').value + ' %';
    if (player.playing) schedule(position(), player.context.currentTime);
  }

  function onVolume() {
    byId('volume-value').textContent = byId('volume').value + ' %';
    if (player.master) player.master.gain.value = volume();
  }

  // Space plays and pauses, the arrows move a group, Home and End go to the
  // ends, where no control of the page takes the key itself.
  const kGroupSteps = 8;
  function onShortcut(event) {
    const target = event.target;
    const control = target.closest && target.closest('input, button, select, textarea, [role="listbox"], a');
    if (control || chosenSong < 0 || byId('song').hidden) return;
    const step = currentStep();
    const moves = {
      ArrowLeft: () => seek(step - kGroupSteps), ArrowRight: () => seek(step + kGroupSteps),
      Home: () => seek(0), End: () => seek(playedSteps() - 1), ' ': togglePlay,
    };
    if (!(event.key in moves)) return;
    event.preventDefault();
    moves[event.key]();
  }

  // Downloads -----------------------------------------------------------

  function download(bytes, name, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type}));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  const songFileName = (extension) =>
      bankName + '-' + String(chosenSong).padStart(2, '0') + extension;

  const songDownloads = {
    'download-sheet': () => download(sheetBytes(chosenSong), songFileName('.sheet.html'),
                                     'text/html;charset=Shift_JIS'),
    'download-midi': () => download(output(core.tonbrel_write_midi(chosenSong)),
                                    songFileName('.mid'), 'audio/midi'),
    'download-score': () => download(output(core.tonbrel_write_score(chosenSong)),
                                     songFileName('.musicxml'),
                                     'application/vnd.recordare.musicxml+xml'),
    'download-page': () => download(output(core.tonbrel_write_page(chosenSong)),
                                    songFileName('.html'), 'text/html;charset=utf-8'),
  };
  const downloads = {
    ...songDownloads,
    'download-list': () => download(output(core.tonbrel_write_utf8_list()),
                                    bankName + '.list.txt', 'text/plain;charset=utf-8'),
  };

  // Start ---------------------------------------------------------------

  // What the editor's parts reach of the page and its core.
  function pageParts() {
    return {
      core, byId, songName, download, showInView, soundKey,
      bytes: (size) => output(size),
      text: (size) => utf8.decode(output(size)),
      say: (text) => { byId('message').textContent = text; },
      chosenSong: () => chosenSong,
      viewCells: () => songView.cells(),
      playFrom: (step) => { seek(step); play(); },
      songChanged, slotsChanged,
    };
  }

  // Where the browser can hand the page a file that it may write back,
  // the file is chosen through it.
  async function pickBank(event) {
    if (!window.showOpenFilePicker) return;
    event.preventDefault();
    let handles = [];
    try {
      handles = await window.showOpenFilePicker();
    } catch (error) {
      return;  // no file chosen
    }
    if (handles[0]) openBank(await handles[0].getFile(), handles[0]);
  }

  async function start() {
    await startCore();
    songView = tonbrelSongView({core, byId, text: (size) => utf8.decode(output(size))});
    const parts = pageParts();
    editor = tonbrelEditor(parts);
    fields = tonbrelFields(parts, editor);
    noteKeys = tonbrelNoteKeys(parts, editor);
    slots = tonbrelSlots(parts, editor);
    scoreImport = tonbrelScoreImport(parts, editor);
    byId('bank-file').addEventListener('click', pickBank);
    byId('save').addEventListener('click', () => editor.save());
    byId('undo').addEventListener('click', () => undoOrRedo(editor.undo));
    byId('redo').addEventListener('click', () => undoOrRedo(editor.redo));
    document.addEventListener('keydown', onUndoKey);
    byId('legend').textContent = utf8.decode(output(core.tonbrel_write_legend()));
    makePartControls();
    for (const [id, action] of Object.entries(downloads)) {
      byId(id).addEventListener('click', action);
    }
    byId('bank-file').addEventListener('change', (event) => {
      const file = event.target.files[0];
      if (file) openBank(file);
      event.target.value = '';
    });
    byId('hide-empty').addEventListener('change', (event) => {
      byId('song-list').classList.toggle('hide-empty', event.target.checked);
    });
    byId('song-list').addEventListener('keydown', onListKey);
    byId('play').addEventListener('click', togglePlay);
    byId('stop').addEventListener('click', stop);
    byId('seek').addEventListener('input', (event) => seek(Number(event.target.value)));
    byId('tempo').addEventListener('input', onTempo);
    byId('volume').addEventListener('input', onVolume);
    byId('show-view').addEventListener('click', () => showViewOrSheet(false));
    byId('show-sheet').addEventListener('click', () => showViewOrSheet(true));
    byId('zoom-out').addEventListener('click', () => onZoom(-1));
    byId('zoom-in').addEventListener('click', () => onZoom(1));
    byId('view').addEventListener('click', (event) => {
      if (!noteKeys.isEditing()) {
        playFromCell(songView.cells(), event.target.closest('#view-song span'));
      }
    });
    document.addEventListener('keydown', onShortcut);
    byId('open-demo').addEventListener('click', openDemo);
    dropHandlers();
    byId('bank-file').disabled = false;
    byId('open-demo').disabled = false;
    document.body.removeAttribute('aria-busy');
  }

  start();
})();
