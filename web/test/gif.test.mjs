// Save GIF: once a game is over, the page plays its recording again out of sight and
// hands over a GIF of its last 30 s, the one the headless host makes of the same
// recording with --gif-scale 2 (the picture's 4:3 at twice 320 x 240); it says so in
// place of the note before it; the page keeps drawing frames all the while, the GIF passes gifsicle,
// nothing is refused by the page's policy, and Play again still works.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { launch_browser } from './support/driver.mjs';
import {
  frames, kWaitMs, note_downloads, open_page_in, start_game, wait_for_frames, wait_for_state,
} from './support/page.mjs';
import { start_server } from './support/server.mjs';

const run = promisify(execFile);
const kSiteDir = process.env.BROMBEL_SITE_DIR;
if (!kSiteDir) throw new Error('BROMBEL_SITE_DIR names no built page (make web-test does)');
// The headless host runs from the project's root, as a player runs it (the logo).
const kProjectRoot = fileURLToPath(new URL('../..', import.meta.url));

let server;
let browser;
let fixtures;

before(async () => {
  fixtures = await mkdtemp(join(tmpdir(), 'brombel-gif-test-'));
  server = await start_server([kSiteDir]);
  browser = await launch_browser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (fixtures) await rm(fixtures, { recursive: true, force: true });
});

// Every frame the browser draws, by its time; what the page's policy refuses; each
// value the progress bar shows.
function watch_page() {
  window.brombelFrameTimes = [];
  const frame = (time) => {
    window.brombelFrameTimes.push(time);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  window.brombelRefused = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    window.brombelRefused.push(`${event.violatedDirective} ${event.blockedURI}`);
  });
  window.brombelProgress = [];
  new MutationObserver(() => {
    const bar = document.getElementById('gif-progress');
    if (bar) window.brombelProgress.push({ value: bar.value, hidden: bar.hidden, time: performance.now() });
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['hidden', 'value'] });
}

// The headless host's GIF of the same recording, in the shape the page shows it at 2x.
async function headless_gif(demo_text) {
  const demo_path = join(fixtures, 'recorded.demo');
  const gif_path = join(fixtures, 'headless.gif');
  await writeFile(demo_path, demo_text);
  await run(process.env.BROMBEL_NATIVE,
      ['--headless', '--play', demo_path, '--gif', gif_path, '--gif-scale', '2'], { cwd: kProjectRoot, timeout: 60000 });
  return readFile(gif_path);
}

describe('Save GIF', () => {
  let page;
  let errors;

  before(async () => {
    ({ page, errors } = await open_page_in(browser.context, `${server.origin}/`,
        [watch_page, note_downloads]));
  });

  after(async () => {
    await page?.close();
  });

  test('is offered only once the game is over', async () => {
    await wait_for_state(page, 'ready');
    assert.ok(!(await page.isVisible('#save-gif')), 'no Save GIF while the game runs');
    await page.mouse.move(400, 300);
    await page.mouse.down();
    await wait_for_state(page, 'captured');
    await page.mouse.up();
    await page.mouse.move(600, 400, { steps: 20 });
    await page.keyboard.press('d');
    await page.mouse.down();
    await wait_for_frames(page, (await frames(page)) + 150);
    await page.mouse.up();
    await page.mouse.move(300, 200, { steps: 20 });
    await wait_for_frames(page, (await frames(page)) + 150);
    await page.keyboard.press('Escape');
    await wait_for_state(page, 'over');
    assert.ok(await page.isVisible('#save-gif'));
    assert.equal(await page.textContent('#save-gif'), 'Save GIF');
    assert.ok(!(await page.isVisible('#gif-progress')), 'no progress bar before a click');
  });

  test('hands over the headless host\'s GIF of the recording while the page keeps drawing',
       async () => {
    const recording = await page.evaluate(() => window.brombelRecording());
    const credits = await page.textContent('#console');
    // A note from before (Copy link's, whatever the clipboard said) gives way.
    await page.click('#copy');
    await page.waitForFunction(() => document.getElementById('warning').textContent !== '');
    await page.click('#save-gif');
    await page.waitForFunction(() => window.brombelDownloads.length > 0, null, { timeout: kWaitMs });
    const { name, bytes } = await page.evaluate(() => window.brombelDownloads[0]);
    const time_s = Number(/^time (\S+)$/m.exec(recording)[1]);
    const stamp = new Date(time_s * 1000).toISOString().slice(0, 19).replace(/[-:]/g, '');
    assert.equal(name, `brombel-${stamp.replace('T', '-')}.gif`,
        'named for the game\'s switch-on time in UTC, as its saved replay is');
    const path = join(fixtures, name);
    await writeFile(path, Buffer.from(bytes));

    const info = await run('gifsicle', ['--info', path]);
    assert.equal(info.stderr, '', 'gifsicle reads the GIF without a complaint');
    assert.match(info.stdout, /logical screen 640x480/);
    const gif = Buffer.from(bytes);
    const expected = await headless_gif(recording);
    // A run this short fits in the 30 s whole: picture for picture the GIF the
    // headless host makes.
    assert.equal(gif.length, expected.length, 'as long as the headless host\'s GIF');
    assert.ok(gif.equals(expected), 'the same bytes as the headless host\'s GIF');

    await page.waitForFunction(() => document.getElementById('gif-progress').hidden);
    assert.equal(await page.textContent('#warning'), `The GIF is saved as ${name}.`);
    const look = await page.evaluate(() => ({
      frame_times: window.brombelFrameTimes,
      progress: window.brombelProgress,
      refused: window.brombelRefused,
    }));
    const shown = look.progress.filter((p) => !p.hidden);
    assert.ok(shown.length > 0, 'the progress bar was shown');
    assert.ok(shown.every((p, i) => i === 0 || p.value >= shown[i - 1].value),
        `the progress bar only goes forward: ${shown.map((p) => p.value)}`);
    const begun = shown[0].time;
    const done = look.progress.find((p) => p.hidden && p.time > begun).time;
    const during = look.frame_times.filter((time) => time > begun && time <= done + 20);
    console.log(`# the replay took ${Math.round(done - begun)} ms; the browser drew ` +
                `${during.length} frames meanwhile`);
    assert.ok(during.length >= 2, `the browser drew ${during.length} frames during the replay`);
    assert.deepEqual(look.refused, [], 'the page\'s policy refused nothing');
    assert.equal(await page.textContent('#console'), credits, 'the credits were not shown again');
    assert.equal(await page.getAttribute('body', 'data-state'), 'over');
    assert.deepEqual(errors, []);
  });

  test('Play again still starts a new game, with no Save GIF until it is over', async () => {
    await page.click('#again');
    await start_game(page);
    assert.equal(await page.textContent('#warning'), '', 'the note of the game before is gone');
    const start = await frames(page);
    await wait_for_frames(page, start + 20);
    assert.ok(!(await page.isVisible('#save-gif')));
    assert.deepEqual(errors, []);
  });
});
