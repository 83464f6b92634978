'use strict';
// The page as a person uses it, in each installed browser: it opens from
// file:// with no request, lists a bank as `tonbrel -l` does, takes a bank
// by drag and drop, refuses a file that is no bank while the open bank
// stays, is driven by keyboard, shows a song as the printable page lays it
// out with its exact sheet a click away, and no song name can run script.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const support = require('./support');

// The bank's layout, written out here: where song k's name field lies.
const {kRecordSize, kRecordStart, kStepsPerPart} = support;
const kNameStart = 4;
const kNameEnd = 100;

// The steps as the page shows them: those played, and the stored count
// where it differs.
function stepsText(stored) {
  const played = Math.max(0, Math.min(kStepsPerPart, stored));
  const text = played > 0 ? played + (played === 1 ? ' step' : ' steps') : 'empty';
  return played === stored ? text : text + ' (stored ' + stored + ')';
}

// `tonbrel -l` decoded: each song's number, name and steps as the page
// shows them.
function nativeList(bank) {
  const text = new TextDecoder('shift_jis').decode(support.native('tonbrel', '-l', bank));
  return text.split('\r\n').filter(Boolean).map((line) => {
    const [, number, name, steps] = line.match(/^ ?(\d+)\. (.*) +(-?\d+) steps$/);
    return {number, name: name.trimEnd(), steps: stepsText(Number(steps))};
  });
}

async function shownList(page) {
  return page.$$eval('[role="option"]', (items) => items.map((item) => ({
    number: item.querySelector('.number').textContent,
    name: item.querySelector('.name').textContent,
    steps: item.querySelector('.steps').textContent,
  })));
}

// Each part of a song as the printable page of `tonbrel-book` has it: its
// heading, its volume and each group's steps, each a step's name,
// accidental, bar and number.
function nativePageParts(page, bank, song) {
  const folder = fs.mkdtempSync(path.join(support.scratch, 'book-'));
  support.native('tonbrel-book', bank, path.join(folder, 'book'));
  const html = fs.readFileSync(path.join(folder, 'book', String(song).padStart(2, '0') + '.html'),
                               'utf8');
  return page.evaluate((html) => {
    const document = new DOMParser().parseFromString(html, 'text/html');
    return Array.from(document.querySelectorAll('section'), (part) => ({
      heading: part.querySelector('h2').textContent,
      volume: part.querySelector('p').textContent,
      groups: Array.from(part.querySelectorAll('table'), (table) => {
        const [names, accidentals, bars] = table.rows;
        return Array.from(names.cells, (name, step) => [
          name.textContent, accidentals.cells[step].textContent,
          bars.cells[step].querySelector('hr').className, bars.cells[step].textContent,
        ]);
      }),
    }));
  }, html);
}

// The same of the song in the compact view.
function shownParts(page) {
  return page.$$eval('#view-song section', (parts) => parts.map((part) => ({
    heading: part.querySelector('h3').textContent,
    volume: part.querySelector('p').textContent,
    groups: Array.from(part.querySelectorAll('.groups > div'), (group) => {
      const cells = Array.from(group.children);
      const steps = [];
      for (let at = 0; at < cells.length; at += 3) {
        steps.push([cells[at].textContent, cells[at + 1].textContent, cells[at + 2].className,
                    cells[at + 2].textContent]);
      }
      return steps;
    }),
  })));
}

// Drops `bytes` on the page as the file `name`.
async function dropFile(page, name, bytes) {
  await page.evaluate((name, base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], name));
    for (const type of ['dragenter', 'dragover', 'drop']) {
      document.body.dispatchEvent(new DragEvent(type, {dataTransfer: transfer, bubbles: true}));
    }
  }, name, Buffer.from(bytes).toString('base64'));
}

// The demo bank with markup, quotes and bytes that are no Shift-JIS as the
// names of songs 3 to 7.
function hostileBank() {
  const bank = fs.readFileSync(support.bankPath('demo'));
  const names = [
    Buffer.from('<img src=x onerror="window.hostile=1;alert(1)">'),
    Buffer.from('"><script>window.hostile=2;alert(2)</script>'),
    Buffer.from("'onmouseover='window.hostile=3'"),
    Buffer.from([0x81, 0x3c, 0x73, 0x63, 0x72, 0x69, 0x70, 0x74, 0x3e, 0xfd, 0xff]),
    Buffer.from('</textarea></iframe><svg onload=alert(5)>'),
  ];
  names.forEach((name, k) => {
    const record = kRecordStart + (3 + k) * kRecordSize;
    bank.fill(0, record + kNameStart, record + kNameEnd);
    name.copy(bank, record + kNameStart);
  });
  return bank;
}

support.inEachBrowser('the page', (browser, browserType) => {
  test('opens from file:// with no request and no console error', async () => {
    const {page, watch} = await support.openPage(browser);
    assert.equal(await page.$eval('#song', (song) => song.hidden), true);
    await support.openBank(page, support.bankPath('demo'));
    await support.chooseSong(page, 1);
    assert.deepEqual(watch, {requests: [], errors: [], dialogs: []});
    await page.close();
  });

  test('lists every song as tonbrel -l does', async () => {
    const {page} = await support.openPage(browser);
    for (const bank of ['demo', 'largest', 'spelling', 'extreme-counts']) {
      await support.openBank(page, support.bankPath(bank));
      assert.deepEqual(await shownList(page), nativeList(support.bankPath(bank)), bank);
      assert.equal(await page.$eval('#songs-title', (title) => title.textContent),
                   'Songs of ' + bank + '.bank');
    }
    await page.close();
  });

  test('hides the empty songs when asked', async () => {
    const {page} = await support.openPage(browser);
    await support.openBank(page, support.bankPath('demo'));
    await page.locator('::-p-aria(Hide empty songs)').click();
    const shown = await page.$$eval('[role="option"]', (items) =>
        items.filter((item) => item.offsetParent !== null).map((item) => item.id));
    assert.deepEqual(shown, ['song-0', 'song-1', 'song-2']);
    await page.close();
  });

  test('takes a dropped bank, and refuses a file that is no bank', async () => {
    const {page, watch} = await support.openPage(browser);
    const demo = fs.readFileSync(support.bankPath('demo'));
    const longer = Buffer.concat([demo, Buffer.alloc(5000, 0x41)]);
    await dropFile(page, 'demo.bank', longer);
    await support.waitForBank(page, 'demo.bank');
    await support.chooseSong(page, 2);
    const refusals = [
      ['short.bank', demo.subarray(0, demo.length - 1), 'it has 33,711 bytes; a bank has 33,712'],
      ['unsigned.bank', Buffer.concat([Buffer.from('X'), demo.subarray(1)]),
       'its first bytes are not those that every song bank begins with'],
      ['empty.bank', Buffer.alloc(0), 'it has 0 bytes; a bank has 33,712'],
    ];
    for (const [name, bytes, why] of refusals) {
      await dropFile(page, name, bytes);
      await page.waitForFunction((name) => document.getElementById('message').textContent
                                     .startsWith(name), {}, name);
      assert.equal(await page.$eval('[role="alert"]', (alert) => alert.textContent),
                   name + ': not a song bank: ' + why + ' (invalid data structure)');
      assert.equal(await page.$eval('#song-title', (title) => title.textContent),
                   '2. Frere Jacques');
      assert.deepEqual(await shownList(page), nativeList(support.bankPath('demo')));
    }
    await dropFile(page, 'demo.bank', demo);
    await page.waitForFunction(() => document.getElementById('message').textContent === '');
    assert.deepEqual(watch.errors, []);
    await page.close();
  });

  test('is driven by keyboard: arrows move, Enter shows the song', async () => {
    const {page} = await support.openPage(browser);
    await support.openBank(page, support.bankPath('demo'));
    await page.focus('[role="listbox"]');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    await support.waitForSong(page, 2);
    const selected = await page.$$eval('[aria-selected="true"]', (items) =>
        items.map((item) => item.textContent));
    assert.deepEqual(selected, ['2 Frere Jacques 64 steps']);
    await page.keyboard.press('Home');
    await page.keyboard.press('Enter');
    await support.waitForSong(page, 0);
    await page.close();
  });

  test('opens the demo bank that it carries, and names the song in its title', async () => {
    const {page, watch} = await support.openPage(browser);
    assert.equal(await page.$eval('#songs', (songs) => songs.offsetParent), null);
    await page.click('#open-demo');
    await support.waitForBank(page, 'demo.bank');
    assert.deepEqual(await shownList(page), nativeList(support.bankPath('demo')));
    assert.equal(await page.title(), 'demo.bank \u2013 tonbrel');
    await support.chooseSong(page, 1);
    assert.equal(await page.title(), '1. Twinkle, Twinkle, Little Star \u2013 demo.bank');
    assert.deepEqual(watch, {requests: [], errors: [], dialogs: []});
    await page.close();
  });

  test('shows each song as the printable page lays it out, in every part', async () => {
    const {page} = await support.openPage(browser);
    for (const [bank, songs] of [['demo', [0, 1, 2]], ['spelling', [0, 1, 2, 3]],
                                 ['largest', [0]], ['extreme-counts', [0, 1, 2]]]) {
      await support.openBank(page, support.bankPath(bank));
      for (const song of songs) {
        await support.chooseSong(page, song);
        const native = await nativePageParts(page, support.bankPath(bank), song);
        assert.equal(native.length, 3);
        assert.deepEqual(await shownParts(page), native, bank + ' song ' + song);
      }
    }
    // An empty song, which a songbook has no page for, shows its parts and no step.
    await support.openBank(page, support.bankPath('demo'));
    await support.chooseSong(page, 5);
    assert.deepEqual((await shownParts(page)).map((part) => [part.heading, part.groups]),
                     [1, 2, 3].map((part) => ['パート ' + part, []]));
    assert.equal(await page.$eval('#view-song', (view) => view.lang), 'ja');
    await page.close();
  });

  test('shows the compact view first, the exact sheet a click away, and zooms', async () => {
    const {page} = await support.openPage(browser);
    await support.openBank(page, support.bankPath('demo'));
    await support.chooseSong(page, 1);
    const shown = () => page.evaluate(() => ({
      view: !document.getElementById('view').hidden,
      sheet: !document.getElementById('sheet').hidden,
      pressed: ['show-view', 'show-sheet'].map((id) =>
          document.getElementById(id).getAttribute('aria-pressed')),
    }));
    assert.deepEqual(await shown(), {view: true, sheet: false, pressed: ['true', 'false']});
    await support.showExactSheet(page);
    assert.deepEqual(await shown(), {view: false, sheet: true, pressed: ['false', 'true']});
    // The frame holds the sheet that `tonbrel 1` writes, after the page's style.
    const sheet = await page.$eval('#sheet', (frame) => frame.srcdoc);
    const native = new TextDecoder('shift_jis').decode(
        support.native('tonbrel', '1', support.bankPath('demo')));
    assert.ok(native.length > 1000 && sheet.endsWith(native) && sheet.startsWith('<style>'));
    // Another song keeps the exact sheet shown.
    await support.chooseSong(page, 2);
    await page.waitForFunction(() => document.getElementById('sheet').dataset.ready === '2');
    assert.deepEqual(await shown(), {view: false, sheet: true, pressed: ['false', 'true']});
    await page.locator('::-p-aria(Compact view)').click();
    assert.deepEqual(await shown(), {view: true, sheet: false, pressed: ['true', 'false']});
    const zoom = () => page.evaluate(() => [
      document.getElementById('zoom-value').textContent,
      getComputedStyle(document.querySelector('#view-song .groups span')).fontSize,
      document.getElementById('zoom-out').disabled, document.getElementById('zoom-in').disabled,
    ]);
    const [, normal] = await zoom();
    await page.locator('::-p-aria(Zoom in)').click();
    const [value, larger] = await zoom();
    assert.equal(value, '110 %');
    assert.ok(parseFloat(larger) > parseFloat(normal), larger + ' after ' + normal);
    for (let click = 0; click < 12; ++click) await page.click('#zoom-out');
    assert.deepEqual((await zoom()).filter((_, at) => at !== 1), ['50 %', true, false]);
    for (let click = 0; click < 12; ++click) await page.click('#zoom-in');
    assert.deepEqual((await zoom()).filter((_, at) => at !== 1), ['200 %', false, true]);
    await page.close();
  });

  test('covers the window with the drop zone while a file is dragged over it', async () => {
    const {page} = await support.openPage(browser);
    const zone = () => page.$eval('#drop-zone', (zone) => {
      const box = zone.getBoundingClientRect();
      return {shown: getComputedStyle(zone).display !== 'none',
              covers: box.width === innerWidth && box.height === innerHeight};
    });
    assert.deepEqual(await zone(), {shown: false, covers: false});
    await page.evaluate(() => document.body.dispatchEvent(
        new DragEvent('dragenter', {dataTransfer: new DataTransfer(), bubbles: true})));
    assert.deepEqual(await zone(), {shown: true, covers: true});
    await page.evaluate(() => document.body.dispatchEvent(
        new DragEvent('dragleave', {dataTransfer: new DataTransfer(), bubbles: true})));
    assert.deepEqual(await zone(), {shown: false, covers: false});
    await page.close();
  });

  test('says "empty" for a song of no step, with nothing to play or write', async () => {
    const {page} = await support.openPage(browser);
    await support.openBank(page, support.bankPath('demo'));
    const controls = () => page.$$eval(
        '#play, #stop, #seek, .downloads button',
        (buttons) => buttons.map((button) => button.disabled));
    await support.chooseSong(page, 5);
    assert.equal(await page.$eval('#position', (position) => position.textContent), 'empty');
    assert.deepEqual(await controls(), Array(7).fill(true));
    await support.chooseSong(page, 1);
    assert.equal(await page.$eval('#position', (position) => position.textContent),
                 'Step 1 of 48');
    assert.deepEqual(await controls(), Array(7).fill(false));
    await page.close();
  });

  test('says so when the sound cannot start, and plays nothing', async () => {
    const {page} = await support.openPage(browser, {beforeLoad: () => {
      Object.defineProperty(AudioContext.prototype, 'state', {get: () => 'suspended'});
      AudioContext.prototype.resume = () => Promise.reject(new Error('no audio device'));
    }});
    await support.openBank(page, support.bankPath('demo'));
    await support.chooseSong(page, 1);
    await page.click('#play');
    await page.waitForFunction(() => document.getElementById('message').textContent !== '');
    assert.equal(await page.$eval('#message', (message) => message.textContent),
                 'The sound cannot start in this browser: no audio device');
    assert.equal(await page.$eval('#play', (play) => play.getAttribute('aria-pressed')),
                 'false');
    await page.close();
  });

  test('follows the system into dark mode', async () => {
    const {page} = await support.openPage(browser);
    const colors = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(await page.evaluate(() =>
        getComputedStyle(document.documentElement).colorScheme), 'light dark');
    assert.equal(await colors(), 'rgb(255, 255, 255)');
    // Firefox's driver cannot emulate the system's scheme.
    if (browserType.name === 'chromium') {
      await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'dark'}]);
      assert.equal(await colors(), 'rgb(27, 27, 29)');
    }
    await page.close();
  });

  test('fits any width, and playing scrolls only the song\'s own view', async () => {
    // The audio clock is the test's, as a headless browser's may not run.
    const {page} = await support.openPage(browser, {beforeLoad: () => {
      window.AudioContext = class extends AudioContext {
        get currentTime() {
          return window.clockTime;
        }
      };
      window.clockTime = 0;
    }});
    const shots = path.join(process.env.TONBREL_BUILD, 'web-screenshots');
    fs.mkdirSync(shots, {recursive: true});
    await support.openBank(page, support.bankPath('largest'));
    const views = [[320, 1], [390, 1], [768, 1], [1280, 1], [640, 2]];
    const groupsInARow = [];
    for (const [width, deviceScaleFactor] of views) {
      await page.setViewport({width, height: 800, deviceScaleFactor});
      await support.chooseSong(page, 0);
      const wide = await page.evaluate(() => document.documentElement.scrollWidth - innerWidth);
      assert.ok(wide <= 0, width + ' px: the page is ' + wide + ' px wider than the window');
      groupsInARow.push(await page.$$eval('#view-song .groups > div', (groups) =>
          groups.filter((group) => group.offsetTop === groups[0].offsetTop).length));
      const shot = path.join(shots, browserType.name + '-' + width + 'x' + deviceScaleFactor +
                             '.png');
      await page.screenshot({path: shot});
      console.log('screenshot: ' + shot);
    }
    // The groups flow to the width: more of them side by side on a wider view.
    assert.ok(groupsInARow[0] >= 1 && groupsInARow[3] > groupsInARow[0], String(groupsInARow));
    await page.setViewport({width: 390, height: 800});
    await support.chooseSong(page, 0);
    // Clicking the button may scroll the page to it; playing may not.
    await page.$eval('#play', (play) => play.scrollIntoView({block: 'nearest'}));
    const before = await page.evaluate(() => [scrollX, scrollY]);
    await page.click('#play');
    // The clock moves on until the step plays.
    const playTo = (step) => page.evaluate(async (step) => {
      const shown = () => Number(/Step (\d+)/.exec(
          document.getElementById('position').textContent)[1]);
      while (shown() < step) {
        window.clockTime += 0.25;
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      }
    }, step);
    await playTo(100);
    const inView = (box, area) => box.left >= area.left && box.right <= area.right &&
                                  box.top >= area.top && box.bottom <= area.bottom;
    const marked = await page.$eval('#view', (view) => {
      const box = view.querySelector('.tonbrel-playing').getBoundingClientRect();
      const area = view.getBoundingClientRect();
      return {box: box.toJSON(), scrolled: view.scrollTop, area: {
        left: area.left, top: area.top, right: area.left + view.clientWidth,
        bottom: area.top + view.clientHeight}};
    });
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), before);
    assert.ok(marked.scrolled > 0 && inView(marked.box, marked.area),
              'the compact view scrolled the playing step into its view: ' +
              JSON.stringify(marked));
    // Clicking the button may scroll the page to it; playing on may not.
    await support.showExactSheet(page);
    before.splice(0, 2, ...await page.evaluate(() => [scrollX, scrollY]));
    await playTo(150);
    const sheet = await page.$eval('#sheet', (frame) => {
      const box = frame.contentDocument.querySelector('.tonbrel-playing').getBoundingClientRect();
      const scrolled = frame.contentDocument.scrollingElement;
      return {box: box.toJSON(), scrolled: scrolled.scrollTop + scrolled.scrollLeft,
              area: {left: 0, top: 0, right: frame.contentWindow.innerWidth,
                     bottom: frame.contentWindow.innerHeight}};
    });
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), before);
    assert.ok(sheet.scrolled > 0 && inView(sheet.box, sheet.area),
              'the sheet scrolled the playing step into its view: ' + JSON.stringify(sheet));
    await page.click('#stop');
    await page.close();
  });

  test('gives axe-core no serious or critical violation', async () => {
    const {page} = await support.openPage(browser);
    const violations = async (when) => {
      assert.deepEqual(await support.seriousViolations(page), [], when);
    };
    await violations('before a bank is open');
    await support.openBank(page, support.bankPath('demo'));
    await violations('with a bank open');
    await support.chooseSong(page, 1);
    await violations('with a song in the compact view');
    await support.showExactSheet(page);
    await violations('with the exact sheet shown');
    assert.deepEqual(await page.$eval('#sheet', (frame) => [
      frame.title, frame.contentDocument.title, frame.contentDocument.documentElement.lang,
    ]), Array(2).fill('Sheet of song 1, Twinkle, Twinkle, Little Star').concat('ja'));
    // Firefox's driver cannot emulate the system's scheme.
    if (browserType.name === 'chromium') {
      await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'dark'}]);
      await violations('in dark mode, with the exact sheet');
      await page.locator('::-p-aria(Compact view)').click();
      await violations('in dark mode, in the compact view');
    }
    await page.close();
  });

  test('runs no script and opens no dialog for a hostile name', async () => {
    const {page, watch} = await support.openPage(browser);
    const fileName = '<img src=x onerror="window.hostile=9;alert(9)">.bank';
    await dropFile(page, fileName, hostileBank());
    await support.waitForBank(page, fileName);
    const names = (await shownList(page)).slice(3, 8).map((song) => song.name);
    assert.deepEqual(names.slice(0, 3), [
      '<img src=x onerror="window.hostile=1;alert(1)">',
      '"><script>window.hostile=2;alert(2)</script>',
      "'onmouseover='window.hostile=3'",
    ]);
    assert.equal(names[3], '\uFFFD<script>\uFFFD\uFFFD');
    await support.chooseSong(page, 3);
    await support.showExactSheet(page);
    for (let song = 3; song < 8; ++song) {
      await support.chooseSong(page, song);
      await page.waitForFunction((song) =>
          document.getElementById('sheet').dataset.ready === String(song), {}, song);
      assert.equal(await page.$$eval('#view-song img, #view-song script, #view-song svg',
                                     (found) => found.length), 0);
      const frame = await page.$eval('#sheet', (sheet) => ({
        markup: sheet.contentDocument.querySelectorAll('img, script, svg, textarea').length,
        sandbox: sheet.getAttribute('sandbox'),
      }));
      assert.deepEqual(frame, {markup: 0, sandbox: 'allow-same-origin'});
    }
    await page.hover('[role="option"]:nth-child(6)');
    assert.equal(await page.evaluate(() => window.hostile), undefined);
    assert.deepEqual(watch, {requests: [], errors: [], dialogs: []});
    await page.close();
  });
});
