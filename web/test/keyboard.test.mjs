// The keyboard as the page's mouse, in the browser BROMBEL_BROWSER names: a held arrow
// steers the ship until it is let go and Space fires, before any click too (a player
// with no mouse has none to give), and the recording holds them as motion and the
// button, never as keys.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launch_browser } from './support/driver.mjs';
import {
  canvas_pixels, find_colour, frames, open_page_in, poll, recording, wait_for_frames,
  wait_for_state,
} from './support/page.mjs';
import { start_server } from './support/server.mjs';

const kSiteDir = process.env.BROMBEL_SITE_DIR;
if (!kSiteDir) throw new Error('BROMBEL_SITE_DIR names no built page (make web-test does)');

const kShipRed = [170, 0, 0];
const kShotYellow = [255, 255, 85];
const kSceneRows = [11, 199];

let server;
let browser;

before(async () => {
  server = await start_server([kSiteDir]);
  browser = await launch_browser();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

describe('the keyboard plays the game on the page', () => {
  let page;
  let errors;

  before(async () => {
    ({ page, errors } = await open_page_in(browser.context, `${server.origin}/?record=1`));
    await wait_for_state(page, 'ready');
  });

  after(async () => {
    await page?.close();
  });

  test('a held arrow steers the ship until it is let go, before any click', async () => {
    const box = find_colour(await canvas_pixels(page), kShipRed, kSceneRows);
    const start = (await recording(page)).length;
    await page.keyboard.down('ArrowRight');
    await poll(async () => (await recording(page)).slice(start).reduce((sum, f) => sum + f.dx, 0)
        >= 150, 'the game to read 150 counts of ArrowRight');
    await page.keyboard.up('ArrowRight');
    const still = await poll(async () => {
      const frames_so_far = await recording(page);
      const moving = frames_so_far.findIndex((f, i) => i >= start && f.dx !== 0);
      const at = frames_so_far.findIndex((f, i) => i > moving && f.dx === 0);
      return at > 0 ? at : null;
    }, 'a frame to read ArrowRight let go');
    await wait_for_frames(page, still + 21);
    const played = await recording(page);
    assert.ok(played.slice(still).every((f) => f.dx === 0 && f.dy === 0),
        'no motion once the key is up');
    assert.ok(played.every((f) => f.key === 0), 'the arrow reached the game as no key');
    await poll(async () => find_colour(await canvas_pixels(page), kShipRed, kSceneRows).left
        > box.left + 10, 'the ship to show further right');
    assert.equal(await page.getAttribute('body', 'data-state'), 'ready', 'no click was needed');
  });

  test('Space pressed and let go at once fires, as one frame of the left button', async () => {
    const start = await frames(page);
    await page.keyboard.press(' ');
    await poll(async () => find_colour(await canvas_pixels(page), kShotYellow).count > 0,
        'a yellow shot');
    const played = await recording(page);
    const pressed = played.findIndex((f, i) => i >= start && (f.buttons & 1) !== 0);
    assert.ok(pressed >= start, 'a frame read the button');
    await wait_for_frames(page, pressed + 3);
    const after_press = await recording(page);
    assert.equal(after_press[pressed + 1].buttons & 1, 0, 'pressed for one frame');
    assert.ok(after_press.every((f) => f.key === 0), 'Space reached the game as no key');
    assert.deepEqual(errors, []);
  });
});
