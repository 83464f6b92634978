'use strict';
// What the page's tests share: the browsers, a copy of the page in a
// temporary folder opened from file://, the banks that the native build
// makes, and the native programs' output for the same songs.
//
// The test run sets TONBREL_WEB_PAGE (the built tonbrel.html) and
// TONBREL_BUILD (the native build, with its programs and make_test_banks).

const assert = require('node:assert/strict');
const {execFileSync, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, describe} = require('node:test');
const puppeteer = require('puppeteer-core');

const kBrowsers = [
  {name: 'chromium', executablePath: '/usr/bin/chromium', required: true},
  {name: 'firefox', executablePath: '/usr/bin/firefox-esr', required: false},
];

const build = process.env.TONBREL_BUILD;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tonbrel-web-'));
process.on('exit', () => fs.rmSync(scratch, {recursive: true, force: true}));

const pagePath = path.join(scratch, 'tonbrel.html');
fs.copyFileSync(process.env.TONBREL_WEB_PAGE, pagePath);

const banksFolder = path.join(scratch, 'banks');
fs.mkdirSync(banksFolder);
execFileSync(path.join(build, 'make_test_banks'), [banksFolder]);
fs.copyFileSync(path.join(__dirname, '../../examples/demo.bank'),
                path.join(banksFolder, 'demo.bank'));
const bankPath = (name) => path.join(banksFolder, name + '.bank');
const bankNames = () => fs.readdirSync(banksFolder).map((file) => path.basename(file, '.bank'));

// In CI (CI=true) every test must run: a browser or tool that is missing
// is a failure there, not a skip.
const inCi = process.env.CI === 'true';

// A test's `skip` option where something that it needs may be missing:
// false, or the reason.
function skipUnless(present, reason) {
  if (present) return false;
  assert.ok(!inCi, 'not skipped in CI: ' + reason);
  return reason;
}

const hasMido = () =>
  spawnSync('/usr/bin/python3', ['-c', 'import mido']).status === 0;

// The browsers installed here; Chromium must be, and in CI every one.
function installedBrowsers() {
  return kBrowsers.filter((browser) => {
    const there = fs.existsSync(browser.executablePath);
    assert.ok(there || (!browser.required && !inCi), browser.executablePath + ' is missing');
    return there;
  });
}

async function launch(browser) {
  const options = {executablePath: browser.executablePath, headless: true};
  if (browser.name === 'firefox') {
    return puppeteer.launch({...options, browser: 'firefox',
                             extraPrefsFirefox: {'media.autoplay.default': 0}});
  }
  return puppeteer.launch({...options,
                           args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required']});
}

// A suite of tests in each installed browser, titled "TITLE in NAME":
// `body(browser, type)` declares them, where `browser` opens pages in the
// browser that the suite launches before its first test and closes after
// its last.
function inEachBrowser(title, body) {
  for (const type of installedBrowsers()) {
    describe(title + ' in ' + type.name, () => {
      let launched = null;
      before(async () => {
        launched = await launch(type);
      });
      after(() => launched.close());
      body({newPage: () => launched.newPage()}, type);
    });
  }
}

// Opens the page and waits until it is ready. `watch` collects what must
// not happen: requests beyond the page itself and its inline data,
// console errors, uncaught errors and dialogs.
async function openPage(browser, {beforeLoad} = {}) {
  const page = await browser.newPage();
  const watch = {requests: [], errors: [], dialogs: []};
  page.on('request', (request) => {
    const url = request.url();
    if (url !== 'file://' + pagePath && !url.startsWith('data:')) watch.requests.push(url);
  });
  page.on('console', (message) => {
    if (message.type() === 'error') watch.errors.push(message.text());
  });
  page.on('pageerror', (error) => watch.errors.push(String(error)));
  page.on('dialog', (dialog) => {
    watch.dialogs.push(dialog.message());
    dialog.dismiss();
  });
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto('file://' + pagePath);
  await page.waitForFunction(() => !document.querySelector('[aria-busy="true"]') &&
                                   !document.getElementById('bank-file').disabled);
  return {page, watch};
}

async function openBank(page, file) {
  const input = await page.$('#bank-file');
  await input.uploadFile(file);
  await waitForBank(page, path.basename(file));
}

// Waits until the bank of this file name is open and its list is shown.
function waitForBank(page, name) {
  return page.waitForFunction((name) => {
    const list = document.querySelector('[role="listbox"]');
    return list.getAttribute('aria-label') === 'Songs of ' + name &&
           !list.hasAttribute('aria-busy') && list.children.length === 20;
  }, {}, name);
}

async function chooseSong(page, song) {
  await page.click('[role="listbox"] > [role="option"]:nth-child(' + (song + 1) + ')');
  await waitForSong(page, song);
}

// Waits until the song is shown in the compact view.
function waitForSong(page, song) {
  return page.waitForFunction(
      (song) => document.getElementById('view').dataset.ready === String(song), {}, song);
}

// Shows the chosen song's exact sheet and waits until its frame has loaded.
async function showExactSheet(page) {
  await page.locator('::-p-aria(Exact sheet)').click();
  await page.waitForFunction(() => {
    const frame = document.getElementById('sheet');
    return !frame.hidden && frame.dataset.ready === document.getElementById('view').dataset.ready;
  });
}

// What axe-core finds serious or critical on the page as it is now: each
// rule's id and the elements that break it.
async function seriousViolations(page) {
  await page.evaluate(fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8'));
  return page.evaluate(async () => {
    const results = await window.axe.run(document, {iframes: false});
    return results.violations
        .filter((violation) => ['serious', 'critical'].includes(violation.impact))
        .map((violation) => violation.id + ': ' +
             violation.nodes.map((node) => node.target.join(' ')).join(', '));
  });
}

// The native program's standard output for these arguments.
const native = (program, ...args) => execFileSync(path.join(build, program), args,
                                                  {maxBuffer: 1 << 24});

// The notes of a MIDI file, read by mido: per track, each note's key, onset
// and length in ticks and velocity.
function midiNotes(file) {
  const script = `
import json, sys, mido
song = mido.MidiFile(sys.argv[1])
tracks = []
for track in song.tracks:
    now, sounding, notes = 0, {}, []
    for message in track:
        now += message.time
        if message.type == 'note_on' and message.velocity > 0:
            sounding[message.note] = (now, message.velocity)
        elif message.type in ('note_on', 'note_off'):
            onset, velocity = sounding.pop(message.note)
            notes.append([message.note, onset, now - onset, velocity])
    tracks.append(notes)
tempo = next((m.tempo for m in song.tracks[0] if m.type == 'set_tempo'), 500000)
print(json.dumps({'division': song.ticks_per_beat, 'tempo': tempo, 'tracks': tracks}))
`;
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', script, file]));
}

// Writes `bytes` to a file of the scratch folder and gives its path.
function scratchFile(name, bytes) {
  const file = path.join(scratch, name);
  fs.writeFileSync(file, bytes);
  return file;
}

// The bank's layout, written out here: where song k's step count lies (a
// signed 16-bit number, low byte first), and the steps that a part holds,
// which bound those played.
const kRecordStart = 32;
const kRecordSize = 1684;
const kStepCountAt = 132;
const kStepsPerPart = 256;

// Each song's stored steps bounded as they play: 0 for an empty song,
// which the page neither plays nor writes.
function playedSteps(bank) {
  const bytes = fs.readFileSync(bank);
  return Array.from({length: 20}, (_, song) => {
    const stored = bytes.readInt16LE(kRecordStart + song * kRecordSize + kStepCountAt);
    return Math.max(0, Math.min(kStepsPerPart, stored));
  });
}

// Run in the page before it loads: keeps every blob that the page
// downloads, by its file name, and hands the link on to the browser only
// where the test sets window.keepLinksFromBrowser to false.
function keepDownloads() {
  window.downloads = {};
  const blobs = new Map();
  const createObjectURL = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const url = createObjectURL(blob);
    blobs.set(url, blob);
    return url;
  };
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (this.download) window.downloads[this.download] = blobs.get(this.href);
    if (!window.keepLinksFromBrowser) click.call(this);
  };
  window.keepLinksFromBrowser = true;
}

// The bytes of the file that the page downloaded under this name.
async function downloaded(page, name) {
  await page.waitForFunction((name) => name in window.downloads, {}, name);
  const base64 = await page.evaluate(async (name) => {
    const bytes = new Uint8Array(await window.downloads[name].arrayBuffer());
    let text = '';
    for (const byte of bytes) text += String.fromCharCode(byte);
    return btoa(text);
  }, name);
  return Buffer.from(base64, 'base64');
}

module.exports = {
  bankNames, bankPath, chooseSong, downloaded, hasMido, inEachBrowser, kRecordSize, kRecordStart,
  keepDownloads, kStepsPerPart, midiNotes, native, openBank, openPage, playedSteps, scratch,
  scratchFile, seriousViolations, showExactSheet, skipUnless, waitForBank, waitForSong,
};
