'use strict';
// The page as a person uses it, in each installed browser: it opens from
// file:// with no request, lists a bank as `tonbrel -l` does, takes a bank
// by drag and drop, refuses a file that is no bank while the open bank
// stays, is driven by keyboard, and no song name can run script.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const {after, before, describe, test} = require('node:test');
const support = require('./support');

// The bank's layout, written out here: where song k's name field lies.
const kRecordStart = 32;
const kRecordSize = 1684;
const kNameStart = 4;
const kNameEnd = 100;

// `tonbrel -l` decoded: each song's number, name and steps as the page
// shows them.
function nativeList(bank) {
  const text = new TextDecoder('shift_jis').decode(support.native('tonbrel', '-l', bank));
  return text.split('\r\n').filter(Boolean).map((line) => {
    const [, number, name, steps] = line.match(/^ ?(\d+)\. (.*) +(-?\d+) steps$/);
    return {number, name: name.trimEnd(), steps: Number(steps) <= 0 ? 'empty' : steps + ' steps'};
  });
}

async function shownList(page) {
  return page.$$eval('[role="option"]', (items) => items.map((item) => ({
    number: item.querySelector('.number').textContent,
    name: item.querySelector('.name').textContent,
    steps: item.querySelector('.steps').textContent,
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

for (const browserType of support.installedBrowsers()) {
  describe('the page in ' + browserType.name, () => {
    let browser;
    before(async () => {
      browser = await support.launch(browserType);
    });
    after(() => browser.close());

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
        ['short.bank', demo.subarray(0, demo.length - 1)],
        ['unsigned.bank', Buffer.concat([Buffer.from('X'), demo.subarray(1)])],
        ['empty.bank', Buffer.alloc(0)],
      ];
      for (const [name, bytes] of refusals) {
        await dropFile(page, name, bytes);
        await page.waitForFunction((name) => document.getElementById('message').textContent
                                       .startsWith(name), {}, name);
        assert.equal(await page.$eval('[role="alert"]', (alert) => alert.textContent),
                     name + ': invalid data structure');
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
      await support.waitForSheet(page, 2);
      const selected = await page.$$eval('[aria-selected="true"]', (items) =>
          items.map((item) => item.getAttribute('aria-label')));
      assert.deepEqual(selected, ['Song 2, Frere Jacques, 64 steps']);
      await page.keyboard.press('Home');
      await page.keyboard.press('Enter');
      await support.waitForSheet(page, 0);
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
      for (let song = 3; song < 8; ++song) {
        await support.chooseSong(page, song);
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
}
