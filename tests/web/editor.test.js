'use strict';
// The page as an editor: each edit of a table is made on the page by the
// keyboard and the mouse, and by tonbrel-edit on a copy of the same file,
// and the saved banks are compared byte for byte, with the bytes that the
// file holds after the bank; undo back to the start gives the opened
// bytes; Save writes back through a stand-in for the browser's file handle
// (which no headless browser can be given) or downloads the file; closing
// with changes unsaved is warned of; a full part refuses one more step;
// and axe-core finds nothing serious while the notes are edited.

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const support = require('./support');

// Bytes after the bank that a file may hold, which every save keeps.
const kTail = Buffer.from('bytes after the bank\r\n');

// The demo bank with a tail, as a new file of the scratch folder.
function demoFile(name) {
  const demo = fs.readFileSync(support.bankPath('demo'));
  return support.scratchFile(name, Buffer.concat([demo, kTail]));
}

// What tonbrel-edit makes of a copy of `file` with these commands.
function editedByProgram(file, commands) {
  const copy = support.scratchFile('program-' + path.basename(file), fs.readFileSync(file));
  const args = [copy];
  commands.forEach((command, i) => args.push(...(i > 0 ? ['--'] : []), ...command));
  execFileSync(path.join(process.env.TONBREL_BUILD, 'tonbrel-edit'), args);
  return fs.readFileSync(copy);
}

// Before the page loads: its downloads kept, and the browser's file
// picker taken away, so that Save downloads in every browser.
const keepDownloads = '(' + support.keepDownloads + ')(); delete window.showOpenFilePicker;';

// The song's first part, as tonbrel-edit shows it, as a list of words.
function partWords(file, song, part) {
  const shown = execFileSync(path.join(process.env.TONBREL_BUILD, 'tonbrel-edit'),
                             [file, 'show', String(song)]).toString();
  const line = shown.split(/\r?\n/).find((text) => text.startsWith('part ' + part + ': '));
  return line.slice(('part ' + part + ': ').length).split(' ');
}

async function editNotes(page) {
  await page.click('#edit-notes');
  await page.waitForFunction(() => document.getElementById('edit-notes')
      .getAttribute('aria-pressed') === 'true');
}

// Presses each key, "Control+Shift+Z" with its modifiers held.
async function keys(page, ...names) {
  for (const name of names) {
    const modifiers = name.length > 1 ? name.split('+') : [name];
    const key = modifiers.pop();
    for (const modifier of modifiers) await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    for (const modifier of modifiers.reverse()) await page.keyboard.up(modifier);
  }
}

async function setField(page, selector, value) {
  await page.select(selector, String(value));
}

// The cell of the view that shows step `step` (from 0) of `part` (from 0):
// its name cell.
async function stepCell(page, part, step) {
  const handle = await page.evaluateHandle((part, step) => {
    const section = document.querySelectorAll('#view-song section')[part];
    return Array.from(section.querySelectorAll('.groups > div > span:nth-child(3n)'))
        .find((bar) => Number(bar.textContent) === step + 1).previousElementSibling.previousElementSibling;
  }, part, step);
  return handle.asElement();
}

async function dragStep(page, part, from, to) {
  const start = await (await stepCell(page, part, from)).boundingBox();
  const end = await (await stepCell(page, part, to)).boundingBox();
  await page.mouse.move(start.x + start.width / 2, start.y + start.height / 2);
  await page.mouse.down();
  await page.mouse.move(end.x + end.width / 2, end.y + end.height / 2, {steps: 4});
  await page.mouse.up();
}

const demoPart1 = () => partWords(support.bankPath('demo'), 1, 1);
const withFirst = (words, ...first) => [...first, ...words.slice(1)].join(' ');

// Each edit: what is done on the page with song 1 chosen, and the
// commands that make the same change.
const kEdits = [
  {what: 'a name', async onPage(page) {
    await page.$eval('#field-name', (field) => {
      field.focus();
      field.select();
    });
    await page.keyboard.type('かえるの歌 2');
    await page.keyboard.press('Tab');
  }, commands: () => [['name', '1', 'かえるの歌 2']]},
  {what: 'a tempo code', onPage: (page) => setField(page, '#field-tempo', 8),
   commands: () => [['tempo', '1', '8']]},
  {what: 'a tempo in beats a minute', async onPage(page) {
    await page.click('#field-bpm');
    await page.keyboard.type('100');
    await page.keyboard.press('Tab');
  }, commands: () => [['tempo', '1', '100']]},
  {what: 'the tone', async onPage(page) {
    await setField(page, '#field-tone-a', 0);
    await setField(page, '#field-tone-b', 2);
  }, commands: () => [['tone', '1', '0', '2']]},
  {what: 'the key, respelled', onPage: (page) => setField(page, '#field-key', 0),
   commands: () => [['key', '1', '0']]},
  {what: 'a volume', onPage: (page) => setField(page, '#field-volume-2', 3),
   commands: () => [['volume', '1', '2', '3']]},
  {what: 'a typed note in the key', async onPage(page) {
    await editNotes(page);
    await keys(page, 'f', 'e');
  }, commands: () => [['notes', '1', '1', withFirst(demoPart1().slice(1), 'fa#4', 'mi4')]]},
  {what: 'a rest, a sharp and an octave', async onPage(page) {
    await editNotes(page);
    await keys(page, 'r', '#', 'ArrowRight', '6');
  }, commands: () => [['notes', '1', '1', ['r', 'so#4', 're6', ...demoPart1().slice(3)].join(' ')]]},
  {what: 'a note made longer and shorter', async onPage(page) {
    await editNotes(page);
    await keys(page, 'Shift+ArrowRight', 'Shift+ArrowRight', 'Shift+ArrowLeft');
  }, commands: () => ['so4:2', 'so4:3', 'so4:2'].map((first) =>
    ['notes', '1', '1', withFirst(demoPart1(), first)])},
  {what: 'a note of the typing length', async onPage(page) {
    await editNotes(page);
    await page.focus('#typing-length');
    await keys(page, 'End', 'Backspace', 'Backspace', '3');
    await page.keyboard.press('Tab');
    await page.focus('#view');
    await keys(page, 'c');
  }, commands: () => [['notes', '1', '1', withFirst(demoPart1(), 'do4:3')]]},
  {what: 'a note dragged longer', async onPage(page) {
    await editNotes(page);
    await dragStep(page, 0, 0, 2);
  }, commands: () => [['notes', '1', '1', withFirst(demoPart1(), 'so4:3')]]},
  {what: 'an insert, a delete and a backspace', async onPage(page) {
    await editNotes(page);
    await keys(page, 'Insert', 'End', 'Backspace', 'Home', 'ArrowRight', 'Delete');
  }, commands: () => {
    // Each step as its own command: a part that grows the song's steps
    // keeps them when it shrinks again.
    const words = demoPart1();
    return [['r', ...words], ['r', ...words.slice(0, -1)], ['r', ...words.slice(1, -1)]]
        .map((part) => ['notes', '1', '1', part.join(' ')]);
  }},
  {what: 'a note in the second part', async onPage(page) {
    await editNotes(page);
    await keys(page, 'ArrowDown', 'c');
  }, commands: () => [['notes', '1', '2',
                       withFirst(partWords(support.bankPath('demo'), 1, 2), 'do4')]]},
  {what: 'a copy, a move and a clear by the buttons', async onPage(page) {
    await setField(page, '#slot-target', 5);
    await page.click('#copy-song');
    await support.waitForSong(page, 5);
    await setField(page, '#slot-target', 7);
    await page.click('#move-song');
    await support.waitForSong(page, 7);
    await support.chooseSong(page, 2);
    await page.click('#clear-song');
  }, commands: () => [['copy', '1', '5'], ['move', '5', '7'], ['clear', '2']]},
  {what: 'a swap by the keyboard', async onPage(page) {
    await page.focus('#song-list');
    await keys(page, 'Alt+ArrowUp');
    await support.waitForSong(page, 0);
    await keys(page, 'ArrowDown', 'ArrowDown', 'Enter');
    await support.waitForSong(page, 2);
    await keys(page, 'Delete');
  }, commands: () => [['swap', '1', '0'], ['clear', '2']]},
];

support.inEachBrowser('the editor', (browser) => {
  for (const edit of kEdits) {
    test(edit.what + ' saves the bytes of tonbrel-edit', async () => {
      const file = demoFile('demo.bank');
      const {page, watch} = await support.openPage(browser, {beforeLoad: keepDownloads});
      await support.openBank(page, file);
      await support.chooseSong(page, 1);
      await edit.onPage(page);
      assert.equal(await page.$eval('#message', (message) => message.textContent), '');
      assert.equal(await page.$eval('#unsaved', (mark) => mark.hidden), false);
      await page.click('#save');
      const saved = await support.downloaded(page, 'demo.bank');
      const expected = editedByProgram(file, edit.commands());
      assert.ok(saved.equals(expected), edit.what + ': the saved bank differs');
      assert.ok(saved.subarray(-kTail.length).equals(kTail));
      assert.equal(await page.$eval('#unsaved', (mark) => mark.hidden), true);
      assert.deepEqual(watch.errors, []);
      await page.close();
    });
  }
});

// Stands in for the browser's file picker and handle: the page is given
// the file `window.standIn.bytes` under its name, and what it writes back
// is kept in `window.standIn.written`, or the write fails with
// `window.standIn.failWith`; the question before the write is kept and
// answered by `window.standIn.answer`.
function standInForThePicker() {
  window.standIn = {bytes: [], name: 'demo.bank', written: null, asked: [], answer: true,
                    failWith: ''};
  window.showOpenFilePicker = async () => [{
    kind: 'file',
    name: window.standIn.name,
    getFile: async () => new File([new Uint8Array(window.standIn.bytes)], window.standIn.name),
    createWritable: async () => {
      if (window.standIn.failWith) throw new Error(window.standIn.failWith);
      const parts = [];
      return {
        write: async (data) => parts.push(new Uint8Array(data)),
        close: async () => {
          window.standIn.written = parts.flatMap((part) => Array.from(part));
        },
      };
    },
  }];
  window.confirm = (question) => {
    window.standIn.asked.push(question);
    return window.standIn.answer;
  };
}

async function saveDownload(page, name) {
  await page.evaluate((name) => delete window.downloads[name], name);
  await page.click('#save');
  return support.downloaded(page, name);
}

const isUnsaved = (page) => page.$eval('#unsaved', (mark) => !mark.hidden);

support.inEachBrowser('undo, save and refusals', (browser, browserType) => {
  test('undo goes back over 200 changes to the opened bytes, and redo comes again', async () => {
    const file = demoFile('demo.bank');
    const {page} = await support.openPage(browser, {beforeLoad: keepDownloads});
    await support.openBank(page, file);
    await support.chooseSong(page, 1);
    await editNotes(page);
    const kChanges = 205;
    for (let i = 0; i < kChanges; ++i) {
      await keys(page, i % 2 === 0 ? 'Shift+ArrowRight' : 'Shift+ArrowLeft');
    }
    await setField(page, '#field-volume-3', 1);
    await page.focus('#view');
    const changed = await saveDownload(page, 'demo.bank');
    assert.ok(!changed.equals(fs.readFileSync(file)), 'the changes were saved');
    for (let i = 0; i <= kChanges; ++i) await keys(page, 'Control+z');
    assert.equal(await page.$eval('#undo', (button) => button.disabled), true);
    assert.equal(await isUnsaved(page), true, 'the opened bytes differ from the saved');
    assert.ok((await saveDownload(page, 'demo.bank')).equals(fs.readFileSync(file)),
              'undone, the bank is the opened one');
    for (let i = 0; i <= kChanges; ++i) await keys(page, 'Control+Shift+Z');
    assert.equal(await page.$eval('#redo', (button) => button.disabled), true);
    assert.equal(await isUnsaved(page), true, 'redone past the bytes last saved');
    assert.ok((await saveDownload(page, 'demo.bank')).equals(changed), 'redone');
    await page.close();
  });

  test('Save writes the opened file back through its handle, after asking', async () => {
    const file = demoFile('demo.bank');
    const {page, watch} = await support.openPage(browser, {beforeLoad: standInForThePicker});
    await page.evaluate((bytes) => {
      window.standIn.bytes = bytes;
    }, Array.from(fs.readFileSync(file)));
    await page.click('label.open');
    await support.waitForBank(page, 'demo.bank');
    await support.chooseSong(page, 1);
    await setField(page, '#field-tempo', 18);
    await page.evaluate(() => {
      window.standIn.answer = false;
    });
    await page.click('#save');
    assert.equal(await page.evaluate(() => window.standIn.written), null);
    assert.equal(await isUnsaved(page), true);
    await page.evaluate(() => {
      window.standIn.answer = true;
    });
    await page.click('#save');
    await page.waitForFunction(() => window.standIn.written !== null);
    const written = Buffer.from(await page.evaluate(() => window.standIn.written));
    assert.ok(written.equals(editedByProgram(file, [['tempo', '1', '18']])));
    assert.deepEqual(await page.evaluate(() => window.standIn.asked),
                     Array(2).fill('Write the changes to demo.bank?'));
    assert.equal(await isUnsaved(page), false);
    // A write that fails says so, and the changes stay unsaved.
    await setField(page, '#field-tempo', 8);
    await page.evaluate(() => {
      window.standIn.failWith = 'the disk is full';
    });
    await page.click('#save');
    await page.waitForFunction(() => document.getElementById('message').textContent !== '');
    assert.equal(await page.$eval('#message', (message) => message.textContent),
                 'demo.bank was not written: the disk is full');
    assert.equal(await isUnsaved(page), true);
    assert.deepEqual(watch.errors, []);
    await page.close();
  });

  test('a bank with unsaved changes gives way to another file only when asked', async () => {
    const {page, watch} = await support.openPage(browser, {beforeLoad: keepDownloads});
    await support.openBank(page, demoFile('demo.bank'));
    await support.chooseSong(page, 1);
    await setField(page, '#field-tempo', 18);
    // The test's browser answers every question No.
    await (await page.$('#bank-file')).uploadFile(support.bankPath('largest'));
    await page.waitForFunction(() => document.getElementById('bank-file').value === '');
    assert.deepEqual(watch.dialogs, ['Give up the unsaved changes to demo.bank?']);
    assert.equal(await page.$eval('#songs-title', (title) => title.textContent),
                 'Songs of demo.bank');
    assert.equal(await isUnsaved(page), true);
    await page.close();
  });

  test('a refused edit says why and changes nothing', async () => {
    const {page} = await support.openPage(browser, {beforeLoad: keepDownloads});
    await support.openBank(page, support.bankPath('largest'));
    await support.chooseSong(page, 0);
    const message = () => page.$eval('#message', (text) => text.textContent);
    // A song of 256 steps in every part takes no step more.
    await editNotes(page);
    await keys(page, 'Insert');
    const full = 'a part holds 256 steps: no room for the note at part 1, step ';
    assert.equal(await message(), full + '1');
    // A longer first note pushes the last note past the part's end.
    await keys(page, 'Shift+ArrowRight');
    assert.equal(await message(), full + '257');
    // A key that cannot spell a note of the song.
    await support.openBank(page, support.bankPath('demo'));
    await support.chooseSong(page, 1);
    await setField(page, '#field-key', -3);
    assert.equal(await message(), 'the key cannot spell the note at part 1, step 13');
    assert.equal(await page.$eval('#field-key', (key) => key.value), '1');
    assert.equal(await isUnsaved(page), false);
    assert.equal(await page.$eval('#undo', (button) => button.disabled), true);
    await page.close();
  });

  // The page asks the browser to warn (a beforeunload event that it
  // cancels); Chromium's driver also shows that the browser then asks.
  test('closing the page with changes unsaved is warned of', async () => {
    const warns = (page) => page.evaluate(() => {
      const event = new Event('beforeunload', {cancelable: true});
      window.dispatchEvent(event);
      return event.defaultPrevented;
    });
    const {page} = await support.openPage(browser, {beforeLoad: keepDownloads});
    assert.equal(await warns(page), false, 'no bank, no warning');
    const asked = [];
    page.on('dialog', (dialog) => asked.push(dialog.type()));
    await support.openBank(page, demoFile('demo.bank'));
    await support.chooseSong(page, 1);
    assert.equal(await warns(page), false, 'nothing changed, no warning');
    await setField(page, '#field-volume-1', 3);
    assert.equal(await warns(page), true, 'a change unsaved');
    if (browserType.name !== 'chromium') {
      await page.close();
      return;
    }
    const warned = new Promise((resolve) => page.once('dialog', resolve));
    await page.close({runBeforeUnload: true});
    await warned;
    assert.deepEqual(asked, ['beforeunload']);
    const saved = await support.openPage(browser, {beforeLoad: keepDownloads});
    saved.page.on('dialog', (dialog) => asked.push(dialog.type()));
    await support.openBank(saved.page, demoFile('demo.bank'));
    await support.chooseSong(saved.page, 1);
    await setField(saved.page, '#field-volume-1', 3);
    await saveDownload(saved.page, 'demo.bank');
    assert.equal(await warns(saved.page), false, 'saved, no warning');
    await saved.page.close({runBeforeUnload: true});
    assert.deepEqual(asked, ['beforeunload'], 'no warning once saved');
  });

  test('a typed note is heard, and Enter plays from the cursor', async () => {
    const {page} = await support.openPage(browser, {beforeLoad: () => {
      window.heard = [];
      const Oscillator = OscillatorNode;
      window.OscillatorNode = class extends Oscillator {
        constructor(context, options) {
          super(context, options);
          window.heard.push(Math.round(options.frequency * 100) / 100);
        }
      };
    }});
    await support.openBank(page, support.bankPath('demo'));
    await support.chooseSong(page, 1);
    await editNotes(page);
    // la4, then the octave of the next note (so4) made 5.
    await keys(page, 'a', '5');
    assert.deepEqual(await page.evaluate(() => window.heard), [440, 783.99]);
    assert.equal(await page.$eval('#cursor-status', (status) => status.textContent),
                 'Part 1, step 2: so5, 1 step. Typing octave 5, 1 step.');
    await keys(page, 'ArrowRight', 'ArrowRight', 'Enter');
    await page.waitForFunction(() =>
      document.getElementById('play').getAttribute('aria-pressed') === 'true');
    assert.match(await page.$eval('#position', (position) => position.textContent),
                 /^Step [45] of 48$/);
    await page.click('#stop');
    await page.close();
  });

  // The view shows an edit by changing only what changed; it must end
  // as the view made afresh for the song as it now stands.
  test('the view after edits is the view made afresh', async () => {
    const {page} = await support.openPage(browser);
    await support.openBank(page, support.bankPath('demo'));
    await support.chooseSong(page, 1);
    await editNotes(page);
    await keys(page, 'e', 'f', '#', 'Shift+ArrowRight', 'ArrowDown', 'Insert', 'Delete',
               'Delete', 'ArrowUp', 'End', 'Backspace', 'Control+z', 'Home', 'r', '7');
    await setField(page, '#field-key', 0);
    await keys(page, 'Control+z', 'Control+Shift+Z');
    await page.click('#edit-notes');
    // A mark taken off a cell leaves it an empty class, which is none.
    const view = () => page.$eval('#view-song', (view) =>
      view.innerHTML.replaceAll(' class=""', ''));
    const edited = await view();
    await support.chooseSong(page, 2);
    await support.chooseSong(page, 1);
    assert.equal(await view(), edited);
    await page.close();
  });

  test('gives axe-core no serious or critical violation while editing', async () => {
    const {page} = await support.openPage(browser);
    await support.openBank(page, support.bankPath('demo'));
    await support.chooseSong(page, 1);
    await editNotes(page);
    await keys(page, 'e', 'ArrowDown');
    assert.deepEqual(await support.seriousViolations(page), []);
    // The editing controls fit a phone's width too.
    await page.setViewport({width: 320, height: 800});
    const wide = await page.evaluate(() => document.documentElement.scrollWidth - innerWidth);
    assert.ok(wide <= 0, 'editing, the page is ' + wide + ' px wider than 320 px');
    await page.close();
  });
});
