'use strict';
// What the page plays: exactly the notes of the song's MIDI file as mido
// reads the native tonbrel-midi's, a rendering with the song's length and
// sound, silence for an empty song and for muted parts, and the played
// step marked in every part at the time it plays.

const assert = require('node:assert/strict');
const {test} = require('node:test');
const support = require('./support');

const kSampleRate = 22050;

// The page's AudioContext becomes an OfflineAudioContext of
// `window.renderSeconds`, and every voice that starts is kept with its key
// frequency, its times, its loudest level and the part gain it feeds.
function renderOffline() {
  window.voices = [];
  window.partGains = [];
  window.AudioContext = class extends OfflineAudioContext {
    constructor() {
      super(1, Math.ceil(window.renderSeconds * 22050), 22050);
      window.renderContext = this;
    }
    resume() {
      return Promise.resolve();
    }
    // Rendering ahead of time, it stands for a context whose sound runs.
    get state() {
      return 'running';
    }
  };
  // The page's volume feeds the speakers; each part's gain feeds it.
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (destination) {
    this.feeds = destination;
    if (destination instanceof AudioDestinationNode) window.volumeGain = this;
    if (destination === window.volumeGain) window.partGains.push(this);
    return connect.apply(this, arguments);
  };
  const ramp = AudioParam.prototype.linearRampToValueAtTime;
  AudioParam.prototype.linearRampToValueAtTime = function (value) {
    this.loudest = Math.max(this.loudest || 0, value);
    return ramp.apply(this, arguments);
  };
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (when) {
    this.startTime = when;
    window.voices.push(this);
    return start.apply(this, arguments);
  };
  const stop = OscillatorNode.prototype.stop;
  OscillatorNode.prototype.stop = function (when) {
    if (this.stopTime === undefined) this.stopTime = when;
    return stop.apply(this, arguments);
  };
}

// Chooses the song, clicks the controls named and Play, and gives the
// voices that the page started.
async function play(page, song, seconds, clicks = []) {
  await support.chooseSong(page, song);
  await page.evaluate((seconds) => {
    window.renderSeconds = seconds;
  }, seconds);
  for (const name of clicks) await page.locator('::-p-aria(' + name + ')').click();
  // An empty song cannot be played: nothing starts.
  if (await page.$eval('#play', (play) => play.disabled)) return [];
  await page.locator('::-p-aria(Play)').click();
  return page.evaluate(() => window.voices.map((voice) => ({
    part: window.partGains.indexOf(voice.feeds.feeds),
    key: Math.round(69 + 12 * Math.log2(voice.frequency.value / 440)),
    start: voice.startTime,
    end: voice.stopTime,
    level: voice.feeds.gain.loudest,
  })));
}

// Renders what was played and gives the loudest sample of every 10 ms.
function renderedPeaks(page) {
  return page.evaluate(async () => {
    const samples = (await window.renderContext.startRendering()).getChannelData(0);
    const peaks = [];
    for (let at = 0; at < samples.length; at += 220) {
      let peak = 0;
      for (const sample of samples.subarray(at, at + 220)) peak = Math.max(peak, Math.abs(sample));
      peaks.push(peak);
    }
    return peaks;
  });
}

async function freshPage(browser, bank, beforeLoad = renderOffline) {
  const {page} = await support.openPage(browser, {beforeLoad});
  await support.openBank(page, support.bankPath(bank));
  return page;
}

// The page's clock is the AudioContext's currentTime, set by the tests.
function clock() {
  window.AudioContext = class extends AudioContext {
    get currentTime() {
      return window.clockTime;
    }
  };
  window.clockTime = 0;
}

// Sets the page's clock and lets two animation frames pass.
function setClock(page, time) {
  return page.evaluate((time) => {
    window.clockTime = time;
    return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  }, time);
}

// The notes of the native MIDI file as [part, key, onset, length] in steps,
// with their velocities beside them.
function midiSong(bank, song) {
  const file = support.scratchFile('song.mid', support.native('tonbrel-midi', String(song), bank));
  const midi = support.midiNotes(file);
  const notes = midi.tracks.slice(1).flatMap((track, part) =>
      track.map(([key, onset, length, velocity]) =>
          ({part, key, onset: onset / midi.division, length: length / midi.division, velocity})));
  return {notes, secondsPerStep: midi.tempo / 1e6};
}

// The notes that the page must play come from mido's reading of the MIDI
// file.
const needsMido = {skip: support.skipUnless(support.hasMido(),
                                            'no mido (apt-get install python3-mido)')};

support.inEachBrowser('sound', (browser) => {
  test('plays exactly the notes of the MIDI file', needsMido, async () => {
    const near = (a, b) => Math.abs(a - b) < 1e-6;
    for (const bank of ['demo', 'largest', 'random-notes', 'hostile-names']) {
      for (const song of [0, 1, 2, 19]) {
        const {notes, secondsPerStep: step} = midiSong(support.bankPath(bank), song);
        const page = await freshPage(browser, bank);
        const voices = await play(page, song, 1);
        await page.close();
        const where = `${bank} song ${song}`;
        assert.equal(voices.length, notes.length, where);
        if (!notes.length) continue;
        // The voices start in the page's own time; the first note gives
        // its zero. A voice fades out for the same time after its note.
        const zero = voices[0].start - notes[0].onset * step;
        const fade = voices[0].end - voices[0].start - notes[0].length * step;
        const gain = voices[0].level / notes[0].velocity;
        assert.ok(fade >= 0 && fade < 0.1, where);
        voices.forEach((voice, k) => {
          const note = notes[k];
          assert.deepEqual([voice.part, voice.key], [note.part, note.key], `${where} note ${k}`);
          assert.ok(near(voice.start - zero, note.onset * step), `${where} note ${k} onset`);
          assert.ok(near(voice.end - voice.start - fade, note.length * step),
                    `${where} note ${k} length`);
          assert.ok(near(voice.level / note.velocity, gain), `${where} note ${k} velocity`);
        });
      }
    }
  });

  test('a song sounds for its length, and an empty song is silent', needsMido, async () => {
    const {notes, secondsPerStep} = midiSong(support.bankPath('demo'), 1);
    const end = Math.max(...notes.map((note) => (note.onset + note.length) * secondsPerStep));
    let page = await freshPage(browser, 'demo');
    const voices = await play(page, 1, end + 1);
    const sounding = (await renderedPeaks(page)).map((peak) => peak > 0.01);
    await page.close();
    const start = voices[0].start;
    const lastSound = sounding.lastIndexOf(true) / 100;
    assert.ok(sounding.slice(Math.ceil(start * 100) + 1, 50).every(Boolean), 'the first notes sound');
    assert.ok(lastSound > start + end - 0.02 && lastSound < start + end + 0.15,
              `sound ends at ${lastSound}, the song at ${start + end}`);
    page = await freshPage(browser, 'demo');
    assert.deepEqual(await play(page, 5, 1), []);
    assert.equal(await page.$eval('#play', (play) => play.disabled), true);
    await page.close();
  });

  test('mute and solo silence parts', async () => {
    const cases = [
      [[], true],
      [['Mute part 1'], true],
      [['Mute part 1', 'Mute part 2'], false],
      [['Solo part 3'], false],
      [['Solo part 2'], true],
      [['Mute part 2', 'Solo part 2'], true],
    ];
    for (const [clicks, sounds] of cases) {
      const page = await freshPage(browser, 'demo');
      await play(page, 0, 4, clicks);
      const loudest = Math.max(...await renderedPeaks(page));
      await page.close();
      if (sounds) {
        assert.ok(loudest > 0.01, clicks.join(', '));
      } else {
        assert.equal(loudest, 0, clicks.join(', '));
      }
    }
  });

  test('marks the step that plays in every part, and keeps it in view', needsMido, async () => {
    const page = await freshPage(browser, 'largest', clock);
    await support.chooseSong(page, 0);
    const {secondsPerStep} = midiSong(support.bankPath('largest'), 0);
    for (const [tempo, steps, step] of [[100, 10.5, 10], [100, 200.5, 200], [200, 61.5, 61],
                                        [50, 3.5, 3]]) {
      await page.$eval('::-p-aria(Tempo)', (range, tempo) => {
        range.value = tempo;
        range.dispatchEvent(new Event('input'));
      }, tempo);
      const startTime = await page.evaluate(() => window.clockTime + 0.05);
      await page.locator('::-p-aria(Play)').click();
      await page.evaluate((time) => {
        window.clockTime = time;
      }, startTime + steps * secondsPerStep * 100 / tempo);
      const where = `tempo ${tempo}, step ${step}`;
      await page.waitForFunction((step) => document.getElementById('position').textContent ===
                                     'Step ' + (step + 1) + ' of 256', {}, step);
      const viewMarks = await page.$eval('#view', (view) => {
        const parts = Array.from(view.querySelectorAll('section'), (part) => {
          const marked = part.querySelectorAll('.tonbrel-playing');
          return {count: marked.length, number: marked[2] && marked[2].textContent};
        });
        const box = view.querySelector('.tonbrel-playing').getBoundingClientRect();
        const top = box.top - view.getBoundingClientRect().top;
        return {parts, inView: top > -1 && top < view.clientHeight};
      });
      const inPart = {count: 3, number: String(step + 1).padStart(3, '0')};
      assert.deepEqual(viewMarks, {parts: [inPart, inPart, inPart], inView: true}, where);
      await support.showExactSheet(page);
      const marks = await page.$eval('#sheet', (sheet) => {
        const frame = sheet.contentDocument;
        const tables = Array.from(frame.querySelectorAll('table'), (table) => {
          const marked = table.querySelectorAll('.tonbrel-playing');
          return {count: marked.length, number: marked[1] && marked[1].textContent};
        });
        const top = frame.querySelector('.tonbrel-playing').getBoundingClientRect().top;
        // Within a pixel: a scrolled cell may sit at a fraction above.
        return {tables, inView: top > -1 && top < sheet.clientHeight};
      });
      const number = {count: 2, number: String(step + 1).padStart(3, '0')};
      assert.deepEqual(marks, {tables: [number, number, number], inView: true}, where);
      // Here Firefox's driver waits without end for the button found by
      // its name; found by its id, it clicks.
      await page.click('#stop');
      assert.equal(await page.$eval('#sheet', (sheet) =>
          sheet.contentDocument.querySelectorAll('.tonbrel-playing').length), 0, where);
      assert.equal(await page.$$eval('#view .tonbrel-playing', (marked) => marked.length), 0,
                   where);
      await page.locator('::-p-aria(Compact view)').click();
    }
    await page.close();
  });

  test('one button plays and pauses; the slider, a step and the keys move the song',
       needsMido, async () => {
    const page = await freshPage(browser, 'demo', clock);
    await support.chooseSong(page, 1);
    const {secondsPerStep: step} = midiSong(support.bankPath('demo'), 1);
    const state = () => page.evaluate(() => [
      document.getElementById('position').textContent,
      document.getElementById('play').getAttribute('aria-pressed'),
    ]);
    const minutes = (seconds) => Math.floor(seconds / 60) + ':' +
        String(Math.floor(seconds) % 60).padStart(2, '0');
    await page.locator('::-p-aria(Play)').click();
    await setClock(page, 0.05 + 5.5 * step);
    assert.deepEqual(await state(), ['Step 6 of 48', 'true']);
    await page.locator('::-p-aria(Play)').click();
    await setClock(page, 0.05 + 9.5 * step);
    assert.deepEqual(await state(), ['Step 6 of 48', 'false']);
    await page.$eval('#seek', (seek) => {
      seek.value = 20;
      seek.dispatchEvent(new Event('input'));
    });
    assert.deepEqual(await state(), ['Step 21 of 48', 'false']);
    assert.equal(await page.$eval('#time', (time) => time.textContent),
                 minutes(20 * step) + ' / ' + minutes(48 * step));
    await page.evaluate(() => document.activeElement.blur());
    for (const [key, position] of [['End', 'Step 48 of 48'], ['Home', 'Step 1 of 48'],
                                   ['ArrowRight', 'Step 9 of 48'],
                                   ['ArrowLeft', 'Step 1 of 48']]) {
      await page.keyboard.press(key);
      assert.deepEqual(await state(), [position, 'false'], key);
    }
    await page.keyboard.press(' ');
    assert.deepEqual((await state())[1], 'true');
    await page.keyboard.press(' ');
    assert.deepEqual((await state())[1], 'false');
    // A step's name in the compact view, clicked, plays from there; so does
    // the number of a step in the exact sheet.
    const names = await page.$$('#view-song section:nth-of-type(2) .groups span:nth-child(3n+1)');
    await names[20].click();
    assert.deepEqual(await state(), ['Step 21 of 48', 'true']);
    await page.locator('::-p-aria(Play)').click();
    await support.showExactSheet(page);
    const sheet = await (await page.$('#sheet')).contentFrame();
    const numbers = await sheet.$$('th[colspan="2"]');
    await numbers[9].click();
    assert.deepEqual(await state(), ['Step 10 of 48', 'true']);
    await page.close();
  });

  test('a tempo change plays on from where the song is, inside its step', needsMido,
       async () => {
    const page = await freshPage(browser, 'demo', clock);
    await support.chooseSong(page, 1);
    const {secondsPerStep: step} = midiSong(support.bankPath('demo'), 1);
    await page.locator('::-p-aria(Play)').click();
    const now = 0.05 + 5.5 * step;
    await setClock(page, now);
    // Twenty changes at one moment, the last to twice the speed.
    for (let change = 0; change < 20; ++change) {
      await page.$eval('::-p-aria(Tempo)', (range, tempo) => {
        range.value = tempo;
        range.dispatchEvent(new Event('input'));
      }, change % 2 ? 200 : 50);
    }
    await setClock(page, now);
    assert.equal(await page.$eval('#position', (position) => position.textContent),
                 'Step 6 of 48');
    // 2.5 steps later at twice the speed: step 8 has ended.
    await setClock(page, now + 2.5 * step / 2 + 1e-6);
    assert.equal(await page.$eval('#position', (position) => position.textContent),
                 'Step 9 of 48');
    await page.close();
  });

  test('the volume scales the whole song', async () => {
    const loudest = [];
    for (const percent of [100, 50]) {
      const page = await freshPage(browser, 'demo');
      await play(page, 0, 2);
      await page.$eval('#volume', (range, percent) => {
        range.value = percent;
        range.dispatchEvent(new Event('input'));
      }, percent);
      loudest.push(Math.max(...await renderedPeaks(page)));
      await page.close();
    }
    assert.ok(Math.abs(loudest[1] / loudest[0] - 0.5) < 0.01, loudest.join(' / '));
  });

  test('stops at the song\'s end, or plays it again with Loop', needsMido, async () => {
    const page = await freshPage(browser, 'demo', clock);
    await support.chooseSong(page, 1);
    const {secondsPerStep} = midiSong(support.bankPath('demo'), 1);
    const length = 48 * secondsPerStep;
    const state = () => page.evaluate(() => [
      document.getElementById('position').textContent,
      document.getElementById('play').getAttribute('aria-pressed'),
    ]);
    await page.locator('::-p-aria(Play)').click();
    await setClock(page, 0.05 + length + 0.01);
    assert.deepEqual(await state(), ['Step 1 of 48', 'false']);
    await page.locator('::-p-aria(Loop)').click();
    await page.locator('::-p-aria(Play)').click();
    const end = 0.05 + length + 0.01 + 0.05 + length + 0.01;
    await setClock(page, end);
    await setClock(page, end + 0.05 + 5.5 * secondsPerStep);
    assert.deepEqual(await state(), ['Step 6 of 48', 'true']);
    await page.close();
  });
});
