// The page in a browser with a window (Chromium or Firefox, as BROMBEL_BROWSER says),
// on an X server of its own, played with real input (xdotool through XTEST): the
// browser handles these keys itself before the page sees them, as it does a player's,
// so this is where Esc and the browser's own keys are tried. Events made up inside the
// page, or sent through the DevTools protocol or BiDi, skip that handling: Chromium
// would never take the first Esc for itself, nor either browser reload on F5.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { kRules, launch_browser } from './support/driver.mjs';
import { wait_for_frames, frames, wait_for_state } from './support/page.mjs';
import { start_server } from './support/server.mjs';
import { screen_point, start_xserver } from './support/xserver.mjs';

const kSiteDir = process.env.BROMBEL_SITE_DIR;
if (!kSiteDir) throw new Error('BROMBEL_SITE_DIR names no built page (make web-test does)');
const kCredits =
  'Brombel by Razo Starpilot\n razo.starpilot@example.org\n http://www.example.org/brombel/\n';

let server;
let xserver;

before(async () => {
  server = await start_server([kSiteDir]);
  xserver = await start_xserver();
});

after(async () => {
  await xserver?.close();
  await server?.close();
});

// A browser of its own for each test: the browser remembers an Esc that ended a
// pointer lock, and refuses the next lock for a while.
async function open_page() {
  const browser = await launch_browser({ display: xserver.display });
  const page = await browser.context.first_page();
  await page.goto(`${server.origin}/`);
  await wait_for_state(page, 'ready');
  // With no window manager, Firefox's window has the keyboard only once clicked, and
  // Firefox locks the pointer only for a page that has it: a click on the words below
  // the picture.
  if (kRules.window_focused_by_click) {
    await click(page, '#message');
    await page.waitForFunction(() => document.hasFocus());
  }
  return { page, errors: page.errors, close: () => browser.close() };
}

async function click(page, selector) {
  const [x, y] = await screen_point(page, selector);
  await xserver.xdotool('mousemove', String(x), String(y));
  await xserver.xdotool('click', '1');
}

async function capture(page) {
  await click(page, '#screen');
  await wait_for_state(page, 'captured');
}

describe('Esc, pressed on a real keyboard', () => {
  test('outside full screen: the browser frees the mouse, the page says the next Esc ' +
       'ends the game, and it does', async () => {
    const { page, errors, close } = await open_page();
    try {
      await capture(page);
      await xserver.xdotool('key', 'Escape');
      await wait_for_state(page, 'released');
      assert.match(await page.textContent('[role=status]'), /Esc again to end the game/);
      assert.match(await page.textContent('[role=status]'), /Click the picture to play on/);
      // The game goes on meanwhile.
      await wait_for_frames(page, (await frames(page)) + 10);
      await xserver.xdotool('key', 'Escape');
      await wait_for_state(page, 'over');
      assert.equal(await page.textContent('#console'), kCredits);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  // Chromium hands the page the Esc (Keyboard Lock); Firefox keeps it to leave full
  // screen and free the mouse, and the page says so.
  const kInFullScreen = kRules.esc_leaves_full_screen
    ? ['the first Esc leaves it and frees the mouse, the next ends the game',
       /^Esc frees the mouse; a second Esc ends the game/]
    : ['one Esc ends the game', /^Esc ends the game/];
  test(`in full screen (the page's button), ${kInFullScreen[0]}`, async () => {
    const { page, errors, close } = await open_page();
    try {
      await click(page, '#fullscreen');
      await page.waitForFunction(() => document.fullscreenElement !== null);
      await capture(page);
      assert.match(await page.textContent('[role=status]'), kInFullScreen[1]);
      if (kRules.esc_leaves_full_screen) {
        await xserver.xdotool('key', 'Escape');
        await wait_for_state(page, 'released');
        await page.waitForFunction(() => document.fullscreenElement === null);
      }
      await xserver.xdotool('key', 'Escape');
      await wait_for_state(page, 'over');
      assert.equal(await page.textContent('#console'), kCredits);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});

describe('the browser\'s own keys stay the browser\'s', () => {
  // xdotool's names for the keys.
  for (const key of ['F5', 'ctrl+r']) {
    for (const captured of [false, true]) {
      test(`${key} reloads the page ${captured ? 'while the game has the mouse' :
                                              'before the first click'}`, async () => {
        const { page, close } = await open_page();
        try {
          // The page has the keyboard either way: a click on the words under the picture
          // (none of its buttons) gives it.
          if (captured) await capture(page);
          else await click(page, '#message');
          const reloaded = page.next_load();
          await xserver.xdotool('key', key);
          await reloaded;
          assert.equal(await page.evaluate(() => performance.getEntriesByType('navigation')[0].type),
              'reload');
          await wait_for_state(page, 'ready');
        } finally {
          await close();
        }
      });
    }
  }
});
