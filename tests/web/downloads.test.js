'use strict';
// What the page hands out equals what the programs write: for every song of
// every test bank that is not empty the sheet is `tonbrel N`'s bytes, the MIDI file
// `tonbrel-midi N`'s and the score `tonbrel-musicxml N`'s; the printable
// page is the songbook's page, and the list is `tonbrel -l` in UTF-8. One
// download goes through the browser to a folder, the rest are read from
// the blobs that the page hands to its links.

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');
const support = require('./support');

const kSongFiles = [
  ['Download the sheet', '.sheet.html', 'tonbrel'],
  ['Download the MIDI file', '.mid', 'tonbrel-midi'],
  ['Download the MusicXML score', '.musicxml', 'tonbrel-musicxml'],
];

support.inEachBrowser('downloads', (browser, browserType) => {
  // Every test bank in Chromium; the demo bank and the hostile names in
  // the other browsers.
  const chromium = browserType.name === 'chromium';
  const banks = chromium ? support.bankNames() : ['demo', 'hostile-names'];
  for (const bank of banks) {
    test('every file of every song of ' + bank + ' is the programs\' own', async () => {
      const {page, watch} = await support.openPage(browser, {beforeLoad: support.keepDownloads});
      const bankFile = support.bankPath(bank);
      await support.openBank(page, bankFile);
      const played = support.playedSteps(bankFile);
      for (let song = 0; song < 20; ++song) {
        await support.chooseSong(page, song);
        if (played[song] === 0) {
          // An empty song has no file to give.
          assert.deepEqual(await page.$$eval('.downloads button', (buttons) =>
                               buttons.map((button) => button.disabled)),
                           [true, true, true, true], bank + ' song ' + song);
          continue;
        }
        for (const [button, extension, program] of kSongFiles) {
          await page.locator('::-p-aria(' + button + ')').click();
          const name = bank + '-' + String(song).padStart(2, '0') + extension;
          assert.ok((await support.downloaded(page, name)).equals(
                        support.native(program, String(song), bankFile)),
                    name);
        }
      }
      assert.deepEqual(watch.errors, []);
      await page.close();
    });
  }

  test('the printable page and the list are the songbook\'s', async () => {
    const {page} = await support.openPage(browser, {beforeLoad: support.keepDownloads});
    const book = path.join(fs.mkdtempSync(path.join(support.scratch, 'book-')), 'demo');
    execFileSync(path.join(process.env.TONBREL_BUILD, 'tonbrel-book'),
                 [support.bankPath('demo'), book]);
    await support.openBank(page, support.bankPath('demo'));
    for (const song of [0, 1, 2]) {
      await support.chooseSong(page, song);
      await page.locator('::-p-aria(Download a printable page)').click();
      const file = String(song).padStart(2, '0') + '.html';
      assert.ok((await support.downloaded(page, 'demo-' + file))
                    .equals(fs.readFileSync(path.join(book, file))), file);
    }
    await page.locator('::-p-aria(Download the song list)').click();
    const list = await support.downloaded(page, 'demo.list.txt');
    assert.ok(list.equals(fs.readFileSync(path.join(book, 'list.txt'))));
    const iconv = execFileSync('iconv', ['-f', 'CP932', '-t', 'UTF-8'],
                               {input: support.native('tonbrel', '-l', support.bankPath('demo'))});
    assert.equal(list.toString(), iconv.toString().replaceAll('\r\n', '\n'));
    await page.close();
  });

  test('a download reaches the browser\'s download folder',
       {skip: !chromium && 'it sets the download folder through CDP'}, async () => {
    const {page} = await support.openPage(browser);
    const folder = fs.mkdtempSync(path.join(support.scratch, 'downloads-'));
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder});
    await support.openBank(page, support.bankPath('largest'));
    await support.chooseSong(page, 19);
    await page.locator('::-p-aria(Download the sheet)').click();
    const file = path.join(folder, 'largest-19.sheet.html');
    for (let tries = 0; !fs.existsSync(file) && tries < 100; ++tries) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.ok(fs.readFileSync(file).equals(
        support.native('tonbrel', '19', support.bankPath('largest'))));
    await page.close();
  });
});
