'use strict';
// The page's import, against tonbrel-import on copies of the same files:
// every shared sample (MusicXML, .mxl and MIDI files) dropped on a song of
// the page one after the other and saved gives the bank that the program
// gives for the same files in the same order, with the same warnings or
// refusal; the strict, lines and measures controls give, for files chosen
// with "Import a score…", what the program's options give; a file dropped
// on a song goes into that song, and a bank opens; the import is undone
// as one change; hostile scores and MIDI files are refused with the
// program's own message while the page goes on working; and the page
// names the libraries' revisions that it was built with.

const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const support = require('./support');

const kSong = 5;
// The shared samples, where they are; a test that needs them is skipped
// without them, but never in CI.
const kMusicXmlSamples = process.env.TONBREL_MUSICXML_SAMPLES;
const kMidiSamples = process.env.TONBREL_MIDI_SAMPLES;
const hasSamples = fs.existsSync(kMusicXmlSamples) && fs.existsSync(kMidiSamples);
const needsSamples = {skip: support.skipUnless(hasSamples, 'no samples in ' + kMusicXmlSamples +
                                               ' and ' + kMidiSamples)};
const kSamples = !hasSamples ? [] : [
  ...['as-written', 'musescore3-export', 'refused'].flatMap((folder) => {
    const where = path.join(kMusicXmlSamples, folder);
    return fs.readdirSync(where).sort().map((name) => path.join(where, name));
  }),
  ...fs.readdirSync(kMidiSamples).filter((name) => name.endsWith('.mid')).sort()
      .map((name) => path.join(kMidiSamples, name)),
];

// Before the page loads: its downloads kept, and the browser's file
// picker taken away, so that Save downloads in every browser.
const keepDownloads = '(' + support.keepDownloads + ')(); delete window.showOpenFilePicker;';

// What tonbrel-import says of a copy of `file` imported into `bank`: its
// warnings and its refusal, without the program's name and the file's path.
function importedByProgram(file, bank, song, options = []) {
  const copy = support.scratchFile('program-' + path.basename(file), fs.readFileSync(file));
  const result = spawnSync(path.join(process.env.TONBREL_BUILD, 'tonbrel-import'),
                           [...options, String(song), copy, bank]);
  const lines = result.stderr.toString().split('\r\n').filter((line) => line !== '');
  const warning = 'tonbrel-import: warning: ' + copy + ': ';
  const refusal = 'tonbrel-import: ' + copy + ': ';
  return {
    status: result.status,
    warnings: lines.filter((line) => line.startsWith(warning)).map((line) => line.slice(warning.length)),
    refusal: lines.filter((line) => line.startsWith(refusal)).map((line) => line.slice(refusal.length))
        .join('\n'),
  };
}

// A fresh copy of the demo bank in the scratch folder.
function demoCopy(name) {
  return support.scratchFile(name, fs.readFileSync(support.bankPath('demo')));
}

// The page's import of `file` into the chosen song, with these controls,
// once it has ended: the warnings listed, or the refusal said.
async function importOnPage(page, file, {strict = false, lines = '', measures = ''} = {}) {
  await page.evaluate((strict, lines, measures) => {
    document.getElementById('import-strict').checked = strict;
    document.getElementById('import-lines').value = lines;
    document.getElementById('import-measures').value = measures;
  }, strict, lines, measures);
  const done = await page.$eval('#import-report', (report) => Number(report.dataset.imports || 0));
  const input = await page.$('#score-file');
  await input.uploadFile(file);
  return importEnded(page, done);
}

async function importEnded(page, done) {
  await page.waitForFunction((done) =>
    Number(document.getElementById('import-report').dataset.imports || 0) > done, {}, done);
  return page.evaluate(() => ({
    warnings: Array.from(document.querySelectorAll('#import-report li'), (item) => item.textContent),
    message: document.getElementById('message').textContent,
  }));
}

// Drags `file` over the song's item of the list and drops it there.
function dropFile(page, song, file) {
  return page.evaluate((song, name, bytes) => {
    const data = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([data], name));
    const item = document.getElementById('song-' + song);
    for (const type of ['dragenter', 'dragover', 'drop']) {
      item.dispatchEvent(new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }
  }, song, path.basename(file), fs.readFileSync(file).toString('base64'));
}

// `file` dropped on the song, once its import has ended.
async function dropOnSong(page, song, file) {
  const done = await page.$eval('#import-report', (report) => Number(report.dataset.imports || 0));
  await dropFile(page, song, file);
  return importEnded(page, done);
}

// The bank as Save writes it.
async function savedBank(page) {
  await page.evaluate(() => delete window.downloads['demo.bank']);
  await page.click('#save');
  return support.downloaded(page, 'demo.bank');
}

// The page's words for a refusal of `file`, as the program gives them.
const refusalOnPage = (file, refusal) => path.basename(file) + ' was not imported: ' + refusal;

function assertSameImport(onPage, byProgram, file, what = file) {
  if (byProgram.status === 0) {
    assert.equal(onPage.message, '', what);
    assert.deepEqual(onPage.warnings, byProgram.warnings, what);
  } else {
    assert.equal(onPage.message, refusalOnPage(file, byProgram.refusal), what);
  }
}

// A small MusicXML score of one quarter note.
function littleScore(title = 'Little') {
  return Buffer.from('<?xml version="1.0"?><score-partwise><work><work-title>' + title +
      '</work-title></work><part-list><score-part id="P1"><part-name>x</part-name>' +
      '</score-part></part-list><part id="P1"><measure number="1"><attributes>' +
      '<divisions>1</divisions></attributes><note><pitch><step>C</step><octave>4</octave>' +
      '</pitch><duration>1</duration></note></measure></part></score-partwise>');
}

// A Standard MIDI File of format 1 holding `tracks`' event bytes.
function smf(tracks, {division = 480, count = tracks.length} = {}) {
  const header = Buffer.from([0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, count >> 8, count & 0xFF,
                              division >> 8, division & 0xFF]);
  return Buffer.concat([header, ...tracks.map((track) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(track.length);
    return Buffer.concat([Buffer.from('MTrk'), length, track]);
  })]);
}

const kNote = Buffer.from([0, 0x90, 60, 80, 0x83, 0x60, 0x80, 60, 0, 0, 0xFF, 0x2F, 0]);

// The CRC-32 of zip archives, bit by bit.
function crc32(bytes) {
  let crc = 0xFFFFFFFF;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; ++bit) crc = (crc >>> 1) ^ (crc & 1 ? 0xEDB88320 : 0);
  }
  return (crc ^ 0xFFFFFFFF) >>> 0;
}

// A zip record of `size` bytes: its signature, then each field as
// [offset, bytes, value], little-endian.
function zipRecord(signature, size, fields) {
  const record = Buffer.alloc(size);
  record.writeUInt32LE(signature, 0);
  for (const [at, bytes, value] of fields) record.writeUIntLE(value, at, bytes);
  return record;
}

// A zip archive of one stored entry, and the container that names it.
function archive(name, bytes) {
  const entries = [['META-INF/container.xml', Buffer.from(
      '<?xml version="1.0"?><container><rootfiles><rootfile full-path="' + name +
      '"/></rootfiles></container>')], [name, bytes]];
  const locals = [];
  const directory = [];
  let offset = 0;
  for (const [entryName, data] of entries) {
    const nameBytes = Buffer.from(entryName);
    const crc = crc32(data);
    const local = zipRecord(0x04034B50, 30, [[4, 2, 20], [14, 4, crc], [18, 4, data.length],
                                             [22, 4, data.length], [26, 2, nameBytes.length]]);
    const central = zipRecord(0x02014B50, 46, [[6, 2, 20], [16, 4, crc], [20, 4, data.length],
                                               [24, 4, data.length], [28, 2, nameBytes.length],
                                               [42, 4, offset]]);
    locals.push(local, nameBytes, data);
    directory.push(central, nameBytes);
    offset += local.length + nameBytes.length + data.length;
  }
  const centralBytes = Buffer.concat(directory);
  const end = zipRecord(0x06054B50, 22, [[8, 2, entries.length], [10, 2, entries.length],
                                         [12, 4, centralBytes.length], [16, 4, offset]]);
  return Buffer.concat([...locals, centralBytes, end]);
}

// Files that the import must refuse, each by its own rule.
const kHostile = [
  ['bomb.xml', Buffer.from(littleScore('&b;').toString().replace('<score-partwise>',
      '<!DOCTYPE score-partwise [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;">]>' +
      '<score-partwise>'))],
  ['nested.xml', Buffer.from('<score-partwise>' + '<a>'.repeat(100000) + '</a>'.repeat(100000) +
                             '</score-partwise>')],
  ['truncated.xml', littleScore().subarray(0, 200)],
  ['empty.xml', Buffer.alloc(0)],
  ['no-part.xml', Buffer.from('<score-partwise/>')],
  ['cut.mxl', archive('score.xml', littleScore()).subarray(0, 60)],
  ['outside.mxl', archive('../score.xml', littleScore())],
  ['header.mid', Buffer.from('MThd\x00\x00')],
  ['promise.mid', smf([kNote], {count: 2})],
  ['past-end.mid', smf([kNote]).subarray(0, -3)],
  ['running.mid', smf([Buffer.from([0, 0x3C, 0x50])])],
  ['smpte.mid', smf([kNote], {division: 0xE250})],
];

support.inEachBrowser('the import', (browser) => {
  // The page with a copy of the demo bank open and song `song` chosen.
  async function pageWithDemo(song = kSong) {
    const {page, watch} = await support.openPage(browser, {beforeLoad: keepDownloads});
    await support.openBank(page, demoCopy('demo.bank'));
    await support.chooseSong(page, song);
    return {page, watch};
  }

  test('every shared sample dropped on a song saves the bank and says the warnings of ' +
       'tonbrel-import', needsSamples, async () => {
    const {page, watch} = await pageWithDemo();
    const bank = demoCopy('program.bank');
    for (const file of kSamples) {
      const byProgram = importedByProgram(file, bank, kSong);
      assertSameImport(await dropOnSong(page, kSong, file), byProgram, file);
      assert.ok((await savedBank(page)).equals(fs.readFileSync(bank)), file + ': the banks differ');
    }
    assert.deepEqual(watch, {requests: [], errors: [], dialogs: []});
    await page.close();
  });

  test('strict, lines and measures give what the options give', needsSamples, async () => {
    const {page} = await pageWithDemo();
    const bank = demoCopy('program.bank');
    const sample = (folder, name) => path.join(kMusicXmlSamples, folder, name);
    const drums = support.scratchFile('drums.mid', smf([Buffer.concat([
      Buffer.from([0, 0x99, 36, 100, 0x83, 0x60, 0x89, 36, 0]), kNote])]));
    const cases = [
      [sample('refused', '41a-MultiParts-Partorder.xml'), {strict: true}, ['--strict']],
      [sample('refused', '41a-MultiParts-Partorder.xml'), {lines: '3,1'}, ['--lines', '3,1']],
      [sample('refused', '21a-Chord-Basic.xml'), {strict: true}, ['--strict']],
      [sample('as-written', '11a-TimeSignatures.xml'), {measures: '2-3'}, ['--measures', '2-3']],
      [sample('as-written', '11a-TimeSignatures.xml'), {measures: '2-99'}, ['--measures', '2-99']],
      [sample('as-written', '11a-TimeSignatures.xml'), {lines: '1', measures: '3-4'},
       ['--lines', '1', '--measures', '3-4']],
      // 10200 notes, more than the reader keeps at once: read again for
      // the last track's.
      [support.scratchFile('long.mid', smf(Array(6).fill(Buffer.concat([
        ...Array(1700).fill(Buffer.from([0, 0x90, 60, 80, 0x83, 0x60, 0x80, 60, 0])),
        Buffer.from([0, 0xFF, 0x2F, 0])])))), {lines: '6'}, ['--lines', '6']],
      [drums, {strict: true}, ['--strict']],
      [drums, {}, []],
      [path.join(kMidiSamples, '41a-MultiParts-Partorder.mid'),
       {lines: '2', strict: true}, ['--lines', '2', '--strict']],
    ];
    for (const [file, controls, options] of cases) {
      const byProgram = importedByProgram(file, bank, kSong, options);
      assertSameImport(await importOnPage(page, file, controls), byProgram, file,
                       file + ' ' + options);
      assert.ok((await savedBank(page)).equals(fs.readFileSync(bank)), options + ': the banks differ');
    }
    for (const [controls, message] of [
      [{lines: '1,x'}, 'the lines are one to three numbers from 1, as 1,3'],
      [{lines: '1,2,3,4'}, 'the lines are one to three numbers from 1, as 1,3'],
      // As long as the core's option room, and longer.
      [{lines: '1'.repeat(96)}, 'the lines are one to three numbers from 1, as 1,3'],
      [{lines: '1'.repeat(97)}, 'the lines are one to three numbers from 1, as 1,3'],
      [{measures: '12'}, 'the measures are two measure numbers, as 12-24'],
      [{measures: '1-' + '9'.repeat(40)}, 'the measures are two measure numbers, as 12-24'],
    ]) {
      const onPage = await importOnPage(page, kSamples[0], controls);
      assert.equal(onPage.message, refusalOnPage(kSamples[0], message), JSON.stringify(controls));
    }
    assert.ok((await savedBank(page)).equals(fs.readFileSync(bank)), 'a refused option changed the bank');
    await page.close();
  });

  test('a score dropped on a song goes there, Undo takes the import back whole, and a bank opens', async () => {
    const {page} = await pageWithDemo(0);
    const before = await savedBank(page);
    // Two tracks: a tune of a tied note and a chord, and a bass line.
    const file = support.scratchFile('tune.mid', smf([
      Buffer.from([0, 0xFF, 0x03, 4, 0x54, 0x75, 0x6E, 0x65, 0, 0xFF, 0x2F, 0]),
      Buffer.from([0, 0x90, 67, 90, 0x87, 0x40, 0x80, 67, 0, 0, 0x90, 64, 90, 0, 0x90, 72, 90,
                   0x83, 0x60, 0x80, 64, 0, 0, 0x80, 72, 0, 0, 0xFF, 0x2F, 0]),
      Buffer.from([0, 0x91, 48, 70, 0x8F, 0x00, 0x81, 48, 0, 0, 0xFF, 0x2F, 0]),
    ]));
    const bank = demoCopy('program.bank');
    const byProgram = importedByProgram(file, bank, 7);
    assertSameImport(await dropOnSong(page, 7, file), byProgram, file);
    assert.equal(await page.$eval('#song-7', (item) => item.getAttribute('aria-selected')), 'true');
    assert.equal(await page.$eval('body', (body) => body.classList.contains('dragging')), false);
    assert.ok((await savedBank(page)).equals(fs.readFileSync(bank)), 'the dropped import differs');
    assert.deepEqual(await support.seriousViolations(page), [], 'with the import\'s report');
    await page.click('#undo');
    assert.ok((await savedBank(page)).equals(before), 'undo left a byte of the import');
    assert.equal(await page.$eval('#undo', (button) => button.disabled), true);
    // A bank dropped on a song opens, as anywhere on the page.
    await dropFile(page, 3, support.bankPath('spelling'));
    await support.waitForBank(page, 'spelling.bank');
    await page.close();
  });

  test('the page names the expat and zlib that it carries, as they were built', async () => {
    const {page} = await support.openPage(browser);
    const built = path.join(__dirname, '../../build');
    const expat = fs.readFileSync(path.join(built, 'web-expat/REVISION'), 'utf8').trim();
    const zlibHeader = fs.readFileSync(path.join(built, 'web-zlib/include/zlib.h'), 'utf8');
    const zlib = zlibHeader.match(/#define ZLIB_VERSION "([^"]+)"/)[1];
    const footer = await page.$eval('footer', (element) => element.textContent);
    assert.ok(footer.endsWith(', with expat ' + expat + ' and zlib ' + zlib), footer);
    await page.close();
  });

  test('hostile files dropped on a song are refused with the program\'s message, and the page goes on', async () => {
    const {page, watch} = await pageWithDemo();
    const bank = demoCopy('program.bank');
    const large = path.join(support.scratch, 'large.xml');
    fs.writeFileSync(large, '');
    fs.truncateSync(large, 33 * 1024 * 1024);
    for (const file of kHostile.map(([name, bytes]) => support.scratchFile(name, bytes))) {
      const byProgram = importedByProgram(file, bank, kSong);
      assert.equal(byProgram.status, 1, file + ' was not refused by the program');
      assertSameImport(await dropOnSong(page, 0, file), byProgram, file);
    }
    const byProgramLarge = importedByProgram(large, bank, kSong);
    assert.equal(byProgramLarge.status, 1);
    assertSameImport(await importOnPage(page, large), byProgramLarge, large);
    const good = support.scratchFile('good.mxl', archive('score.xml', littleScore()));
    const byProgram = importedByProgram(good, bank, kSong);
    assert.equal(byProgram.status, 0);
    assertSameImport(await importOnPage(page, good), byProgram, good);
    assert.ok((await savedBank(page)).equals(fs.readFileSync(bank)), 'the banks differ');
    assert.deepEqual(watch, {requests: [], errors: [], dialogs: []});
    await page.close();
  });
});
