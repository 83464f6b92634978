'use strict';
// Takes the README's pictures of the web page: tonbrel.html with the demo
// bank open and Frère Jacques (song 2) shown in its compact view in
// headless Chromium, 1200 x 760 as on a desktop and 390 x 844 as on a
// phone; and Twinkle (song 1) being edited, 1200 x 760: a note typed, the
// cursor on the next, the bank marked as changed.
//
// usage: NODE_PATH=BUILD/web-tests/node_modules \
//          node doc/web_page_picture.js PAGE DEMO_BANK PICTURE PHONE_PICTURE \
//            EDITING_PICTURE

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

async function main([page_path, bank, picture, phone_picture, editing_picture]) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tonbrel-picture-'));
  const copy = path.join(scratch, 'tonbrel.html');
  const demo = path.join(scratch, 'demo.bank');
  fs.copyFileSync(page_path, copy);
  fs.copyFileSync(bank, demo);
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true,
                                          args: ['--no-sandbox']});
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1200, height: 760});
    await page.goto('file://' + copy);
    await page.waitForFunction(() => !document.getElementById('bank-file').disabled);
    await (await page.$('#bank-file')).uploadFile(demo);
    await page.waitForFunction(() => document.querySelectorAll('[role="option"]').length === 20);
    await page.click('[role="option"]:nth-child(3)');
    await page.waitForFunction(() => document.getElementById('view').dataset.ready === '2');
    // The groups of the view are drawn in the frame after they come into view.
    const drawn = () => page.evaluate(() => new Promise((resolve) =>
        requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await drawn();
    await page.screenshot({path: picture});
    await page.setViewport({width: 390, height: 844});
    await drawn();
    await page.screenshot({path: phone_picture});
    await page.setViewport({width: 1200, height: 760});
    await page.click('[role="option"]:nth-child(2)');
    await page.waitForFunction(() => document.getElementById('view').dataset.ready === '1');
    await page.click('#edit-notes');
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'e']) {
      await page.keyboard.press(key);
    }
    // The page as it opens at the top, with the mark of the change.
    await page.evaluate(() => window.scrollTo(0, 0));
    await drawn();
    await page.screenshot({path: editing_picture});
  } finally {
    await browser.close();
    fs.rmSync(scratch, {recursive: true, force: true});
  }
}

main(process.argv.slice(2)).catch((error) => {
  console.error(error);
  process.exit(1);
});
