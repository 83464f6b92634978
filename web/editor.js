'use strict';
// The page's editor: the bank's changes, each made by the core's edits,
// kept as the bank's bytes before each one for undo and redo, and saved
// with every byte of the opened file after the bank's. `page` is what the
// player gives it (tonbrel.js).

function tonbrelEditor(page) {
  const {core, byId} = page;
  const kMostUndoSteps = 1000;
  const kDirtyTitle = '\u2022 ';

  let image = null;  // the bank's bytes when it was opened or last saved
  let tail = new Uint8Array(0);  // the file's bytes after the bank
  let fileName = 'bank';
  let handle = null;  // where the browser can write the file back
  const undoSteps = [];
  const redoSteps = [];

  const bankSize = () => core.tonbrel_bank_size();
  // The open bank in the core's memory, and a copy of it.
  const liveBank = () => new Uint8Array(core.memory.buffer, core.tonbrel_bank(), bankSize());
  const bankBytes = () => liveBank().slice();

  function putBank(bytes) {
    new Uint8Array(core.memory.buffer, core.tonbrel_bank_room(), bankSize()).set(bytes);
    core.tonbrel_open_bank(bankSize());
  }

  // Two banks compared a 32-bit word at a time (a bank is a whole number
  // of words), which an edit does twice.
  function sameBytes(a, b) {
    const left = new Uint32Array(a.buffer, a.byteOffset, a.length / 4);
    const right = new Uint32Array(b.buffer, b.byteOffset, b.length / 4);
    for (let i = 0; i < left.length; ++i) {
      if (left[i] !== right[i]) return false;
    }
    return true;
  }
  const isDirty = () => image !== null && !sameBytes(liveBank(), image);

  function showState() {
    const dirty = isDirty();
    byId('unsaved').hidden = !dirty;
    byId('undo').disabled = undoSteps.length === 0;
    byId('redo').disabled = redoSteps.length === 0;
    const title = document.title.replace(kDirtyTitle, '');
    const shown = dirty ? kDirtyTitle + title : title;
    if (document.title !== shown) document.title = shown;
  }

  function say(text) {
    byId('message').textContent = text;
  }

  // The file as opened: the bank, then the bytes that follow it.
  function opened(bytes, name, fileHandle) {
    image = bytes.slice(0, bankSize());
    tail = bytes.slice(bankSize());
    fileName = name;
    handle = fileHandle || null;
    undoSteps.length = 0;
    redoSteps.length = 0;
    byId('save').disabled = false;
    showState();
  }

  // Runs `change`, a call of the core that gives 0 or the size of why it
  // refused; a change that moves a byte can be undone. Gives whether the
  // bank changed.
  function edit(change) {
    const before = bankBytes();
    const refusal = change();
    if (refusal > 0) {
      say(page.text(refusal));
      return false;
    }
    say('');
    if (sameBytes(before, liveBank())) return false;
    undoSteps.push(before);
    if (undoSteps.length > kMostUndoSteps) undoSteps.shift();
    redoSteps.length = 0;
    showState();
    return true;
  }

  function step(from, to) {
    if (from.length === 0) return false;
    to.push(bankBytes());
    putBank(from.pop());
    say('');
    showState();
    return true;
  }

  const undo = () => step(undoSteps, redoSteps);
  const redo = () => step(redoSteps, undoSteps);

  const wholeFile = () => {
    const bytes = new Uint8Array(bankSize() + tail.length);
    bytes.set(bankBytes());
    bytes.set(tail, bankSize());
    return bytes;
  };

  function saved() {
    image = bankBytes();
    showState();
  }

  // Back to the opened file where the browser lets the page write it,
  // after asking; a download of the same name elsewhere.
  async function save() {
    const bytes = wholeFile();
    if (!handle || !handle.createWritable) {
      page.download(bytes, fileName, 'application/octet-stream');
      saved();
      return;
    }
    if (!window.confirm('Write the changes to ' + fileName + '?')) return;
    try {
      const writable = await handle.createWritable();
      await writable.write(bytes);
      await writable.close();
      saved();
    } catch (error) {
      say(fileName + ' was not written: ' + (error.message || String(error)));
    }
  }

  // Whether the bank may give way to another file: it has no unsaved
  // change, or the changes are given up when asked.
  const mayClose = () =>
    !isDirty() || window.confirm('Give up the unsaved changes to ' + fileName + '?');

  function onUnload(event) {
    if (!isDirty()) return;
    event.preventDefault();
    event.returnValue = '';
  }

  window.addEventListener('beforeunload', onUnload);
  return {opened, edit, undo, redo, save, showState, mayClose};
}
