// What a player meets: a replay that looks like one (no capture, no Esc promised; pause,
// faster, skip to its end, and it still ends on the native picture), a game whose
// recording holds only what was played (the game waits at its first picture until the
// first click), links pasted with what followed them, and a page that stays put.
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launch_browser } from './support/driver.mjs';
import { headless_dump, replay_link } from './support/native.mjs';
import {
  dump_to_pixels, canvas_pixels, first_difference, frame_buffer, frames, open_page_in,
  parse_recording, poll, start_game, wait_for_state,
} from './support/page.mjs';
import { start_server } from './support/server.mjs';

const kSiteDir = process.env.BROMBEL_SITE_DIR;
if (!kSiteDir) throw new Error('BROMBEL_SITE_DIR names no built page (make web-test does)');

let server;
let browser;
let fixtures;

before(async () => {
  fixtures = await mkdtemp(join(tmpdir(), 'brombel-player-test-'));
  server = await start_server([kSiteDir]);
  browser = await launch_browser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (fixtures) await rm(fixtures, { recursive: true, force: true });
});

function open_page(address = '', init_scripts = []) {
  return open_page_in(browser.context, `${server.origin}/${address}`, init_scripts);
}

// The browser drew `count` more frames: time went by for the page, with nothing waited
// on but the page's own drawing.
function browser_frames(page, count) {
  return page.evaluate((n) => new Promise((resolve) => {
    const frame = () => (--n <= 0 ? resolve() : requestAnimationFrame(frame));
    requestAnimationFrame(frame);
  }), count);
}

// 600 frames (6 s at 1x) with steering and shots all along: a replay long enough to
// pause, speed up and skip.
function long_demo() {
  const lines = [];
  for (let i = 0; i < 600; ++i) {
    lines.push(`${i === 300 ? 100 : 0} ${(i % 80) < 40 ? 6 : -6} ${(i % 50) < 25 ? 2 : -2} ` +
               `${(i % 30) < 4 ? 1 : 0}`);
  }
  return `brombel-demo 1\ntime 1734856800\n${lines.join('\n')}\n`;
}

async function link_of(name, text) {
  const path = join(fixtures, `${name}.demo`);
  await writeFile(path, text);
  return replay_link(path);
}

async function assert_native_picture(page, native_dump) {
  assert.equal(first_difference(await frame_buffer(page), native_dump), -1,
      'the page and the native program reach the same frame buffer and palette');
  assert.equal(first_difference(await canvas_pixels(page), dump_to_pixels(native_dump)), -1,
      'the canvas shows it');
}

describe('a replay on the page', () => {
  test('says it is one, captures nothing, pauses, goes faster and skips to the native end',
       async () => {
    const text = long_demo();
    const { page, errors } = await open_page(await link_of('long', text));
    try {
      await wait_for_state(page, 'ready');
      assert.match(await page.textContent('#message'), /^Watching a replay/);
      assert.doesNotMatch(await page.textContent('#message'), /Esc|[Cc]lick/);
      for (const id of ['pause', 'speed', 'skip']) assert.ok(await page.isVisible(`#${id}`), id);
      // A click on the picture is no game's: the mouse stays the player's.
      await page.click('#screen');
      await browser_frames(page, 5);
      assert.equal(await page.evaluate(() => document.pointerLockElement), null);
      assert.equal(await page.getAttribute('body', 'data-state'), 'ready');

      await page.click('#pause');
      assert.equal(await page.textContent('#pause'), 'Go on');
      await browser_frames(page, 3);  // a frame under way when asked finishes
      const paused_at = await frames(page);
      await browser_frames(page, 30);
      assert.equal(await frames(page), paused_at, 'no frame runs while paused');
      await page.click('#pause');
      assert.equal(await page.textContent('#pause'), 'Pause');

      // The same stretch of the browser's frames at 1x and then at 4x: the game runs
      // about four times as many frames in the second.
      const rate = async () => {
        const start = await frames(page);
        await browser_frames(page, 20);
        return (await frames(page)) - start;
      };
      const at_1x = await rate();
      assert.equal(await page.textContent('#speed'), 'Speed 1x');
      await page.click('#speed');
      await page.click('#speed');
      assert.equal(await page.textContent('#speed'), 'Speed 4x');
      const at_4x = await rate();
      assert.ok(at_4x > 2.5 * at_1x, `${at_4x} frames at 4x, ${at_1x} at 1x`);

      await page.click('#skip');
      await wait_for_state(page, 'stopped');
      assert.equal(await frames(page), 600);
      assert.equal(await page.textContent('#message'), 'The replay is over.');
      for (const id of ['pause', 'speed', 'skip']) assert.ok(!(await page.isVisible(`#${id}`)), id);
      assert.equal(await page.textContent('#again'), 'Play');
      await assert_native_picture(page, await headless_dump(fixtures, 'long', text, null));
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });

  // What a link looks like pasted from a message: a full stop, a bracket, spaces.
  for (const tail of ['.', ').', '%20%20', '%20).%20']) {
    test(`with "${decodeURIComponent(tail)}" after it still plays`, async () => {
      const text = long_demo().split('\n').slice(0, 102).join('\n') + '\n';
      const { page, errors } = await open_page(`${await link_of('tail', text)}${tail}`);
      try {
        await wait_for_state(page, 'stopped');
        assert.equal(await page.textContent('#warning'), '');
        await assert_native_picture(page, await headless_dump(fixtures, 'tail', text, null));
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    });
  }
});

describe('a game of the player\'s own', () => {
  // The rule a 100 s wait and 20 s of play show, shown with a wait of some 60 browser
  // frames: the game waits at its first picture, its clock still, and the recording,
  // and so the link, holds the frames played and no more.
  test('waits at its first picture until the first click; its replay holds only the play',
       async () => {
    const { page, errors } = await open_page('', [() => {
      window.brombelCopied = [];
      navigator.clipboard.writeText = (text) => {
        window.brombelCopied.push(text);
        return Promise.resolve();
      };
    }]);
    try {
      await wait_for_state(page, 'ready');
      await browser_frames(page, 60);
      assert.equal(await frames(page), 1, 'the game waits at its first picture');
      await start_game(page);
      await page.mouse.move(500, 350, { steps: 10 });
      await poll(async () => (await frames(page)) >= 80, 'eighty frames of play');
      await page.keyboard.press('Escape');
      if (await page.getAttribute('body', 'data-state') !== 'over') {
        await page.keyboard.press('Escape');  // the first one freed the mouse
      }
      await wait_for_state(page, 'over');
      const played = await frames(page);
      const recorded = parse_recording(await page.evaluate(() => window.brombelRecording()));
      assert.equal(recorded.length, played, 'one line for each frame, none for the wait');
      assert.ok(recorded.slice(1).reduce((sum, f) => sum + f.dx, 0) > 0, 'the steering is in it');

      await page.click('#copy');
      await page.waitForFunction(() => window.brombelCopied.length > 0);
      const link = await page.evaluate(() => window.brombelCopied[0]);
      const replay = await open_page_in(browser.context, link);
      try {
        // The game ended with Esc, and so does its replay.
        await wait_for_state(replay.page, 'over');
        assert.equal(await frames(replay.page), played, 'the replay plays the game, no wait');
        assert.equal(await replay.page.textContent('#message'), 'The replay is over.');
      } finally {
        await replay.page.close();
      }
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});

describe('a page that stays put', () => {
  test('the picture keeps its place and size whatever the message and the notes say',
       async () => {
    const { page } = await open_page('', [() => {
      navigator.clipboard.writeText = () => Promise.resolve();
    }]);
    try {
      await page.setViewportSize({ width: 1600, height: 1000 });
      await wait_for_state(page, 'ready');
      await poll(() => page.isVisible('#watch'), 'the words under the picture');
      const boxes = [];
      const note = async (what) => boxes.push({ what, box: await page.box('#display'),
                                                 message: await page.textContent('#message') });
      await note('ready');
      await start_game(page);
      await note('captured');
      await page.evaluate(() => document.exitPointerLock());
      await wait_for_state(page, 'released');
      await note('released');
      await start_game(page);
      await note('captured again');
      await page.evaluate(() => document.exitPointerLock());
      await wait_for_state(page, 'released');
      await page.click('#copy');
      await page.waitForFunction(() => document.getElementById('warning').textContent !== '');
      await note('a note');
      for (const { what, box } of boxes.slice(1)) {
        assert.deepEqual(box, boxes[0].box, `${what}: ${JSON.stringify(boxes)}`);
      }
      assert.ok(new Set(boxes.map((b) => b.message)).size >= 3, 'the messages did change');
    } finally {
      await page.close();
    }
  });

  test('on a phone: D and Esc by the picture, far apart; Esc asks again; credits off the edge',
       async () => {
    const phone = await launch_browser({ touch: true });
    const { page, errors } = await open_page_in(phone.context, `${server.origin}/?record=1`);
    try {
      await wait_for_state(page, 'ready');
      const picture = await page.box('#screen');
      const d = await page.box('#key-d');
      const esc = await page.box('#key-esc');
      for (const [name, key] of [['D', d], ['Esc', esc]]) {
        assert.ok(key.y >= picture.y + picture.height - 0.5, `${name} is below the picture`);
        assert.ok(key.y - (picture.y + picture.height) <= 48,
            `${name} is by the picture: ${JSON.stringify({ picture, key })}`);
      }
      assert.ok(picture.y <= 1, `no black above the picture: ${JSON.stringify(picture)}`);
      const apart = Math.max(esc.x - (d.x + d.width), d.x - (esc.x + esc.width));
      assert.ok(apart >= 96, `D and Esc ${apart} px apart`);

      await page.tap('#screen');  // the game waits for the player's first touch
      await page.tap('#key-esc');
      assert.match(await page.textContent('#warning'), /Esc again/);
      const at = await frames(page);
      await poll(async () => (await frames(page)) >= at + 20, 'the game playing on');
      assert.notEqual(await page.getAttribute('body', 'data-state'), 'over');
      await page.tap('#key-esc');
      await wait_for_state(page, 'over');
      assert.equal(await page.textContent('#warning'), '');

      const margin = await page.evaluate(() => {
        const text = document.getElementById('console');
        const range = document.createRange();
        range.selectNodeContents(text);
        const words = range.getBoundingClientRect();
        return Math.min(words.left, innerWidth - words.right);
      });
      assert.ok(margin >= 8, `the credits ${margin} px from the screen's edge`);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
      await phone.close();
    }
  });
});
