'use strict';
// Measures the web page in headless Chromium: the time from the page's
// start to ready (the file picker enabled and nothing marked aria-busy);
// the time from choosing the largest song to its compact view being shown
// (two animation frames passed); the time that moving the playing step's
// mark by a group takes, its layout included; the time from asking for the
// exact sheet to its being shown (its text in the frame and two animation
// frames passed); in the editor, the key handler of a typed note and of
// undo, each with the core's edit and the view's update and layout (the
// 99th percentile of 500), the time from Save to the file's bytes handed
// to the download, and the time from choosing the largest song's own
// MusicXML score for its slot to the import's end and the song shown
// again (two animation frames passed); and the page's size, whole and
// gzipped. Prints the median of each time over the runs.
//
// usage: NODE_PATH=build/default/web-tests/node_modules \
//          node bench/web_page.js build/web/tonbrel.html LARGEST_BANK \
//          LARGEST_SCORE [RUNS]

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const kReadyAim = 150;
const kViewAim = 50;
const kMarkAim = 2;
const kSheetAim = 100;
const kMarkMoves = 31;
const kEditAim = 8;
const kSaveAim = 50;
const kImportAim = 100;
const kEdits = 500;
const kSizeAim = 400 * 1024;

// Notes, in the page's own clock, when the page stops being busy; and
// gives the page a wait for two animation frames.
function watchReady() {
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  window.twoFrames = () => frame().then(frame);
  new MutationObserver((changes, observer) => {
    if (!document.body.hasAttribute('aria-busy')) {
      window.readyAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, {attributes: true, subtree: true, attributeFilter: ['aria-busy']});
}

async function showLargestSong(page) {
  return page.evaluate(async () => {
    const start = performance.now();
    document.querySelector('[role="option"]').click();
    if (!document.getElementById('view-song').textContent.includes('256')) {
      throw new Error('no view');
    }
    await window.twoFrames();
    return performance.now() - start;
  });
}

// The median time of moving the mark a group on, by the → key.
async function moveMark(page, moves) {
  return page.evaluate((moves) => {
    const times = [];
    for (let move = 0; move < moves; ++move) {
      const start = performance.now();
      document.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowRight', bubbles: true}));
      document.querySelector('#view-song .tonbrel-playing').getBoundingClientRect();
      times.push(performance.now() - start);
    }
    return times.sort((a, b) => a - b)[Math.floor(moves / 2)];
  }, moves);
}

async function showLargestSheet(page) {
  return page.evaluate(async () => {
    const start = performance.now();
    document.getElementById('show-sheet').click();
    const frame = document.getElementById('sheet');
    await new Promise((resolve) => frame.addEventListener('load', resolve, {once: true}));
    if (!frame.contentDocument.body.textContent.includes('256')) throw new Error('no sheet');
    await window.twoFrames();
    return performance.now() - start;
  });
}

// The 99th percentile of the time that each of `count` key presses takes,
// its layout included: typed notes in the view, then as many undos.
async function editKeys(page, count) {
  return page.evaluate((count) => {
    document.getElementById('show-view').click();
    document.getElementById('edit-notes').click();
    const view = document.getElementById('view');
    const press = (target, key, ctrlKey) => {
      const start = performance.now();
      target.dispatchEvent(new KeyboardEvent('keydown', {key, ctrlKey, bubbles: true}));
      document.querySelector('#view-song .tonbrel-cursor').getBoundingClientRect();
      return performance.now() - start;
    };
    const typed = [];
    for (let i = 0; i < count; ++i) {
      if (i % 200 === 0) press(view, 'Home', false);
      typed.push(press(view, 'cdefgab'[i % 7], false));
    }
    const undone = [];
    for (let i = 0; i < count; ++i) undone.push(press(view, 'z', true));
    const p99 = (times) => times.sort((a, b) => a - b)[Math.floor(times.length * 0.99)];
    return {typed: p99(typed), undone: p99(undone)};
  }, count);
}

// The time from Save to the whole file handed to its download.
async function save(page) {
  return page.evaluate(() => {
    let handed = 0;
    HTMLAnchorElement.prototype.click = () => {
      handed = performance.now();
    };
    delete window.showOpenFilePicker;
    document.querySelector('#view').dispatchEvent(
        new KeyboardEvent('keydown', {key: 'c', bubbles: true}));
    const start = performance.now();
    document.getElementById('save').click();
    return handed - start;
  });
}

// The time from the score chosen for the chosen song's slot to the
// import's end and two animation frames after it.
async function importScore(page, score) {
  await page.evaluate(() => {
    const report = document.getElementById('import-report');
    const done = Number(report.dataset.imports || 0);
    window.imported = new Promise((resolve) => {
      document.addEventListener('change', () => {
        const start = performance.now();
        new MutationObserver((changes, observer) => {
          if (Number(report.dataset.imports) === done) return;
          observer.disconnect();
          window.twoFrames().then(() => resolve(performance.now() - start));
        }).observe(report, {attributes: true, attributeFilter: ['data-imports']});
      }, {capture: true, once: true});
    });
  });
  await (await page.$('#score-file')).uploadFile(score);
  return page.evaluate(async () => {
    const time = await window.imported;
    const refusal = document.getElementById('message').textContent;
    if (refusal) throw new Error(refusal);
    return time;
  });
}

const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
  const [pageFile, largestBank, largestScore, runs = '15'] = process.argv.slice(2);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tonbrel-bench-'));
  const copy = path.join(folder, 'tonbrel.html');
  fs.copyFileSync(pageFile, copy);
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', args: ['--no-sandbox']});
  const ready = [];
  const view = [];
  const mark = [];
  const sheet = [];
  const typed = [];
  const undone = [];
  const saved = [];
  const imported = [];
  for (let run = 0; run < Number(runs); ++run) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(watchReady);
    await page.goto('file://' + copy);
    await page.waitForFunction(() => window.readyAt !== undefined);
    ready.push(await page.evaluate(() => window.readyAt));
    await (await page.$('#bank-file')).uploadFile(largestBank);
    await page.waitForFunction(() => document.querySelectorAll('[role="option"]').length === 20);
    view.push(await showLargestSong(page));
    mark.push(await moveMark(page, kMarkMoves));
    sheet.push(await showLargestSheet(page));
    const edits = await editKeys(page, kEdits);
    typed.push(edits.typed);
    undone.push(edits.undone);
    saved.push(await save(page));
    imported.push(await importScore(page, largestScore));
    await page.close();
  }
  await browser.close();
  fs.rmSync(folder, {recursive: true});
  const bytes = fs.readFileSync(pageFile);
  const gzipped = zlib.gzipSync(bytes, {level: 9}).length;
  const line = (what, value, aim, unit) =>
      console.log(`${what.padEnd(34)} ${value.toFixed(1).padStart(9)} ${unit}  (aim: under ${aim} ${unit})`);
  line('page start to ready, median', median(ready), kReadyAim, 'ms');
  line('choosing the largest song, median', median(view), kViewAim, 'ms');
  line('moving the step mark, median', median(mark), kMarkAim, 'ms');
  line('showing its exact sheet, median', median(sheet), kSheetAim, 'ms');
  line('a typed note, 99th percentile', median(typed), kEditAim, 'ms');
  line('an undo, 99th percentile', median(undone), kEditAim, 'ms');
  line('Save to the file\'s bytes, median', median(saved), kSaveAim, 'ms');
  line('importing its own score, median', median(imported), kImportAim, 'ms');
  line('size of tonbrel.html', bytes.length / 1024, kSizeAim / 1024, 'KiB');
  console.log(`${'  gzipped'.padEnd(34)} ${(gzipped / 1024).toFixed(1).padStart(9)} KiB`);
}

main();
