// The page's controls besides the mouse: the keys it leaves to the browser, a touch
// screen, a gamepad, full screen, and a new game after the credits.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launch_browser } from './support/driver.mjs';
import {
  canvas_pixels, find_colour, frames, open_page_in, poll, recording,
  wait_for_frames,
  wait_for_state,
} from './support/page.mjs';
import { start_server } from './support/server.mjs';

const kSiteDir = process.env.BROMBEL_SITE_DIR;
if (!kSiteDir) throw new Error('BROMBEL_SITE_DIR names no built page (make web-test does)');

const kShipRed = [170, 0, 0];
const kShotYellow = [255, 255, 85];
const kSceneRows = [11, 199];  // below the logo
const kCredits =
  'Brombel by Razo Starpilot\n razo.starpilot@example.org\n http://www.example.org/brombel/\n';
const kEsc = 27;
const kLowerD = 100;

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

function open_page(query = '', init_scripts = []) {
  return open_page_in(browser.context, `${server.origin}/${query}`, init_scripts);
}

async function capture(page) {
  await page.mouse.move(400, 300);
  await page.mouse.down();
  await wait_for_state(page, 'captured');
  await page.mouse.up();
}

const sum = (list, field) => list.reduce((total, f) => total + f[field], 0);

// Notes, for each key going down, whether the page kept the browser from acting on it:
// this listener runs after the page's own.
function note_prevented_keys() {
  window.brombelKeys = [];
  window.addEventListener('keydown', (event) => {
    window.brombelKeys.push({ key: event.key, prevented: event.defaultPrevented });
  });
}

describe('the browser keeps its own keys', () => {
  // Playwright's names, which the driver takes for both browsers; whether the game
  // takes the key once the mouse is captured.
  const kKeys = [
    ['F5', false], ['Control+r', false], ['Control+l', false], ['Control+f', false],
    ['Tab', false], ['F1', false], ['d', true], ['Shift+D', true],
  ];

  for (const captured of [false, true]) {
    test(captured ? 'while the mouse is captured, only the keys the game acts on are taken'
                  : 'before the first click, every key is the browser\'s', async () => {
      const { page, errors } = await open_page('', [note_prevented_keys]);
      try {
        await wait_for_state(page, 'ready');
        if (captured) await capture(page);
        for (const [key] of kKeys) await page.keyboard.press(key);
        const seen = await page.evaluate(() => window.brombelKeys);
        const wanted = kKeys.map(([key, taken]) => taken && captured);
        assert.deepEqual(seen.filter((k) => !['Shift', 'Control'].includes(k.key))
            .map((k) => k.prevented), wanted, JSON.stringify(seen));
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    });
  }

  test('Esc before the first click ends the game, as the hint says', async () => {
    const { page, errors } = await open_page('?record=1', [note_prevented_keys]);
    try {
      await wait_for_state(page, 'ready');
      assert.match(await page.textContent('#message'), /Esc ends the game/);
      await page.keyboard.press('Escape');
      await wait_for_state(page, 'over');
      assert.equal((await recording(page)).at(-1).key, kEsc);
      assert.deepEqual(await page.evaluate(() => window.brombelKeys),
          [{ key: 'Escape', prevented: true }]);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});

describe('a touch screen', () => {
  let phone;
  let page;
  let errors;

  before(async () => {
    phone = await launch_browser({ touch: true });
    ({ page, errors } = await open_page_in(phone.context, `${server.origin}/?record=1`));
    await wait_for_state(page, 'ready');
  });

  after(async () => {
    await phone?.close();
  });

  // Touches as the touch screen gives them, in CSS pixels from the page's corner.
  const touch = (type, points) => page.touch(type, points);
  async function canvas_box() {
    return page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
  }

  test('the hint speaks of touches, and D and Esc are on screen beside the picture',
       async () => {
    assert.match(await page.textContent('#message'), /Drag on the picture to steer/);
    const box = await canvas_box();
    for (const id of ['key-d', 'key-esc']) {
      const button = await page.box(`#${id}`);
      assert.ok(button !== null, `#${id} is shown`);
      assert.ok(button.y >= box.y + box.height || button.x >= box.x + box.width,
          `#${id} is off the picture`);
    }
  });

  test('a drag across half the picture carries the ship across its whole range', async () => {
    const box = await canvas_box();
    const start = find_colour(await canvas_pixels(page), kShipRed, kSceneRows);
    const y = box.y + box.height / 2;
    const x0 = box.x + box.width / 4;
    await touch('touchStart', [[x0, y, 1]]);
    for (let step = 1; step <= 10; ++step) {
      await touch('touchMove', [[x0 + (box.width / 2) * step / 10, y, 1]]);
    }
    await touch('touchEnd', []);
    await poll(async () => Math.abs(sum(await recording(page), 'dx') - 1600) <= 1,
        'the drag\'s 1600 counts');
    const played = await recording(page);
    assert.equal(sum(played, 'dy'), 0, 'no motion down');
    assert.ok(played.every((f) => f.buttons === 0), 'a drag does not fire');
    await poll(async () => {
      const now = find_colour(await canvas_pixels(page), kShipRed, kSceneRows);
      return now.left >= start.left + 20;
    }, 'the ship to move right');
  });

  test('a tap fires one shot', async () => {
    const box = await canvas_box();
    const before = (await recording(page)).length;
    await touch('touchStart', [[box.x + 100, box.y + 100, 2]]);
    await touch('touchEnd', []);
    await poll(async () => find_colour(await canvas_pixels(page), kShotYellow).count > 0,
        'a yellow shot');
    await poll(async () => {
      const pressed = (await recording(page)).slice(before).map((f) => f.buttons);
      // Down for a few frames, then up again: one press.
      return pressed.includes(1) && pressed.at(-1) === 0 &&
             pressed.join('').replace(/1+/g, '1').split('1').length === 2;
    }, 'one press, held and let go');
  });

  test('a tap on D while another finger steers is not lost', async () => {
    const box = await canvas_box();
    const d = await page.box('#key-d');
    const at_d = [d.x + d.width / 2, d.y + d.height / 2, 4];
    const ds = async () => (await recording(page)).filter((f) => f.key === kLowerD).length;
    const before = await ds();
    const steer = [box.x + 50, box.y + 60, 3];
    await touch('touchStart', [steer]);
    await touch('touchMove', [[steer[0] + 30, steer[1], 3]]);
    await touch('touchStart', [[steer[0] + 30, steer[1], 3], at_d]);
    await touch('touchEnd', [[steer[0] + 30, steer[1], 3]]);
    await touch('touchMove', [[steer[0] + 60, steer[1], 3]]);
    await touch('touchEnd', []);
    await poll(async () => (await ds()) === before + 1, 'one d from the second finger');
  });

  test('every button is at least 48 CSS px each way', async () => {
    for (const id of ['key-d', 'key-esc', 'fullscreen']) {
      const button = await page.box(`#${id}`);
      if (button === null) continue;  // not on this page (no full screen here)
      assert.ok(button.width >= 48 && button.height >= 48, `#${id}: ${JSON.stringify(button)}`);
    }
  });

  test('a two-finger spread zooms nothing while the game runs, not even on the hint',
       async () => {
    for (const id of ['message', 'screen']) {
      const target = await page.box(`#${id}`);
      const [x, y] = [target.x + target.width / 2, target.y + target.height / 2];
      // Two fingers side by side, moving apart until they are six times as far.
      const fingers = (apart) => [[x - apart, y, 5], [x + apart, y, 6]];
      await touch('touchStart', fingers(30));
      for (let apart = 40; apart <= 180; apart += 10) await touch('touchMove', fingers(apart));
      await touch('touchEnd', []);
      await page.evaluate(() => new Promise((resolve) =>
          requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assert.equal(await page.evaluate(() => visualViewport.scale), 1, `a spread on #${id}`);
    }
  });

  test('the D button toggles the stars\' jitter and the Esc button, tapped twice, ends the game',
       async () => {
    const ds = async () => (await recording(page)).filter((f) => f.key === kLowerD).length;
    const before = await ds();
    await page.tap('#key-d');
    await poll(async () => (await ds()) === before + 1, 'a d');
    await page.tap('#key-esc');
    assert.equal(await page.textContent('#warning'), 'Tap Esc again to end the game.');
    await page.tap('#key-esc');
    await wait_for_state(page, 'over');
    assert.equal((await recording(page)).at(-1).key, kEsc);
    assert.deepEqual(errors, []);
  });

  test('after the game, D and Esc are gone and the credits are readable', async () => {
    for (const id of ['key-d', 'key-esc']) assert.ok(!(await page.isVisible(`#${id}`)), id);
    const look = await page.evaluate(() => {
      const shown = document.getElementById('console');
      const box = shown.getBoundingClientRect();
      const range = document.createRange();
      range.selectNodeContents(shown);
      const text = range.getBoundingClientRect();
      return { size: parseFloat(getComputedStyle(shown).fontSize), box: [box.left, box.right],
               text: [text.left, text.right] };
    });
    assert.ok(look.size >= 12, `the credits are ${look.size} px`);
    assert.ok(look.text[0] >= look.box[0] - 0.5 && look.text[1] <= look.box[1] + 0.5,
              `the credits fit the screen: ${JSON.stringify(look)}`);
  });
});

describe('a gamepad', () => {
  // A pad in the standard layout that the test moves: the page finds it where the
  // browser's Gamepad API would have it.
  function stub_gamepad() {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
    window.brombelPad = { index: 0, id: 'test pad', connected: true, mapping: 'standard',
                          axes: [0, 0, 0, 0], buttons };
    navigator.getGamepads = () => [window.brombelPad];
  }
  const kA = 0;
  const kX = 2;
  const kStart = 9;
  async function set_pad(page, { x = 0, y = 0, pressed = [] } = {}) {
    await page.evaluate(([px, py, down]) => {
      window.brombelPad.axes[0] = px;
      window.brombelPad.axes[1] = py;
      window.brombelPad.buttons.forEach((b, i) => { b.pressed = down.includes(i); });
    }, [x, y, pressed]);
  }

  test('the left stick steers, A fires, X toggles the jitter, Start ends the game',
       async () => {
    const { page, errors } = await open_page('?record=1', [stub_gamepad]);
    try {
      await wait_for_state(page, 'ready');
      assert.match(await page.textContent('#message'), /Gamepad: the left stick steers/);
      // No click: the pad needs no capture.
      await set_pad(page, { x: 1, y: -0.5 });
      await poll(async () => sum(await recording(page), 'dx') > 300, 'motion to the right');
      await set_pad(page);
      await wait_for_frames(page, (await frames(page)) + 5);  // the last reading is in
      const at_rest = await recording(page);
      await wait_for_frames(page, at_rest.length + 20);
      assert.ok(sum(at_rest, 'dy') < 0, 'up, as the stick was');
      assert.equal(sum(await recording(page), 'dx'), sum(at_rest, 'dx'),
          'the stick at rest moves nothing');
      assert.ok(at_rest.every((f) => f.buttons === 0), 'no press yet');

      await set_pad(page, { pressed: [kA] });
      await poll(async () => (await recording(page)).some((f) => f.buttons === 1), 'A held');
      await set_pad(page, { pressed: [kX] });
      await poll(async () => (await recording(page)).some((f) => f.key === kLowerD), 'X as d');
      await set_pad(page);
      await set_pad(page, { pressed: [kStart] });
      await wait_for_state(page, 'over');
      const played = await recording(page);
      assert.equal(played.filter((f) => f.key === kLowerD).length, 1, 'one d for one press');
      assert.equal(played.at(-1).key, kEsc, 'Start ends the game as Esc does');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'again',
                   'the focus is on Play again');

      // The Start that ended the game, still held, starts nothing; a fresh A does. (The
      // page reads the pad once a frame: two frames and it has read it.)
      const two_frames = () => page.evaluate(() => new Promise((resolve) =>
          requestAnimationFrame(() => requestAnimationFrame(resolve))));
      await two_frames();
      assert.equal(await page.getAttribute('body', 'data-state'), 'over');
      await set_pad(page);
      await two_frames();
      await set_pad(page, { pressed: [kA] });
      await wait_for_state(page, 'ready');
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});

describe('full screen', () => {
  // The button, then Alt+Enter as in the window: each goes in and comes back out.
  const kWays = [
    ['the button', (page) => page.click('#fullscreen')],
    ['Alt+Enter', (page) => page.keyboard.press('Alt+Enter')],
  ];
  for (const [way, toggle] of kWays) {
    test(`${way} puts the page in full screen and takes it out again`, async () => {
      const { page, errors } = await open_page();
      try {
        await wait_for_state(page, 'ready');
        assert.equal(await page.textContent('#fullscreen'), 'Full screen');
        // The button says what it does next once the page has heard of the change.
        const shown = (full, label) => page.waitForFunction(([f, l]) =>
            (document.fullscreenElement === document.documentElement) === f &&
            document.getElementById('fullscreen').textContent === l, [full, label]);
        await toggle(page);
        await shown(true, 'Leave full screen');
        await toggle(page);
        await shown(false, 'Full screen');
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    });
  }
});

describe('another game', () => {
  test('"Play again" after the credits starts a fresh game in the same page', async () => {
    const { page, errors } = await open_page('?record=1');
    try {
      await wait_for_state(page, 'ready');
      const first_picture = await canvas_pixels(page);
      assert.ok(!(await page.isVisible('#again')), 'no button while the game runs');
      await capture(page);
      await page.mouse.move(600, 400, { steps: 5 });
      await poll(async () => sum(await recording(page), 'dx') === 200, 'the ship steered');
      await page.keyboard.press('Escape');
      await wait_for_state(page, 'over');
      const first_frames = await frames(page);
      const origin = await page.evaluate(() => performance.timeOrigin);

      await page.click('#again');
      await wait_for_state(page, 'ready');
      assert.equal(await page.evaluate(() => performance.timeOrigin), origin, 'not reloaded');
      assert.equal(await page.getAttribute('body', 'data-mode'), 'graphics');
      assert.equal(await page.textContent('#console'), '');
      assert.ok(!(await page.isVisible('#again')));
      assert.ok((await frames(page)) < first_frames, 'the frames count from the start again');
      const played = await recording(page);
      assert.equal(sum(played, 'dx'), 0, 'a recording of the new game alone');
      // The ship is back in the middle, as at the first start. (Where it stands, not how
      // many of its pixels show: the enemy's points fall on it as it comes, a different
      // few in each frame, and the two pictures need not be of the same frame.)
      const ship = (pixels) => {
        const { left, right, top, bottom } = find_colour(pixels, kShipRed, kSceneRows);
        return { left, right, top, bottom };
      };
      assert.deepEqual(ship(await canvas_pixels(page)), ship(first_picture));

      await capture(page);
      await page.keyboard.press('Escape');
      await wait_for_state(page, 'over');
      assert.equal(await page.textContent('#console'), kCredits, 'the credits once');
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});
