// The brombel page, in the browser BROMBEL_BROWSER names: it loads and shows the game's first picture in time,
// takes the mouse and keyboard as the PC's, ends with the credits, tells a browser
// that lacks what it needs, and plays a demo to exactly the frame buffer the headless
// host reaches.
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { kRules, launch_browser } from './support/driver.mjs';
import { headless_dump } from './support/native.mjs';
import {
  canvas_pixels, count_presents, dump_to_pixels, find_colour, first_difference, frame_buffer,
  frames, open_page_in, parse_recording, pixel, poll, start_game, wait_for_frames, wait_for_state,
} from './support/page.mjs';
import { start_server } from './support/server.mjs';

const kSiteDir = process.env.BROMBEL_SITE_DIR;
if (!kSiteDir) throw new Error('BROMBEL_SITE_DIR names no built page (make web-test does)');

const kShipRed = [170, 0, 0];
const kShotYellow = [255, 255, 85];
const kTextWhite = [255, 255, 255];
const kCredits =
  'Brombel by Razo Starpilot\n razo.starpilot@example.org\n http://www.example.org/brombel/\n';
// The logo sits in the top left corner, 32 x 11 pixels, in colours of its own; the
// scene is what lies below it.
const kSceneRows = [11, 199];

let server;
let browser;
let fixtures;  // the tests' own files, served beside the site

before(async () => {
  fixtures = await mkdtemp(join(tmpdir(), 'brombel-web-test-'));
  server = await start_server([kSiteDir, fixtures]);
  browser = await launch_browser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (fixtures) await rm(fixtures, { recursive: true, force: true });
});

// A page of its own, with the page's errors and console lines collected.
function open_page(query = '', init_scripts = []) {
  return open_page_in(browser.context, `${server.origin}/${query}`, init_scripts);
}

function demo_text(time_s, frame_list) {
  const lines = frame_list.map((f) => `${f.key} ${f.dx} ${f.dy} ${f.buttons}`);
  return `brombel-demo 1\ntime ${time_s}\n${lines.join('\n')}\n`;
}

// Plays a demo on the page up to `frame_count` frames (all of it when null) and checks
// the frame buffer against the headless host's dump of the same run, and the canvas
// against that frame buffer through the palette. `during(page)`, when given, acts on the
// page while the demo plays.
async function check_same_as_headless(name, text, frame_count, demo_frames, during = null) {
  await writeFile(join(fixtures, `${name}.demo`), text);
  const expected_frames = frame_count ?? demo_frames;
  const query = `?demo=${name}.demo${frame_count === null ? '' : `&frames=${frame_count}`}`;
  const { page, errors } = await open_page(query);
  try {
    if (during) await during(page);
    await wait_for_state(page, 'stopped');
    assert.equal(await frames(page), expected_frames, 'the run stops at the frame asked for');
    const in_browser = await frame_buffer(page);
    const headless = await headless_dump(fixtures, name, text, expected_frames);
    assert.equal(headless.length, in_browser.length);
    assert.equal(first_difference(in_browser, headless), -1,
        'the page and the headless host reach the same frame buffer and palette');
    const shown = await canvas_pixels(page);
    assert.equal(first_difference(shown, dump_to_pixels(in_browser)), -1,
        'the canvas shows the frame buffer in the DAC\'s colours');
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
}

describe('a game played on the page', () => {
  let page;
  let errors;
  let recording;
  let frames_at_end;

  before(async () => {
    ({ page, errors } = await open_page('?record=1'));
  });

  after(async () => {
    await page?.close();
  });

  // How soon the first picture comes is the benchmarks' to measure (bench/page_start.mjs,
  // beside a bare page in the same run); a time here would be the machine's.
  test('is playable once ready, showing the first picture', async () => {
    await wait_for_state(page, 'ready');
    const pixels = await canvas_pixels(page);
    for (const [x, y] of [[160, 79], [124, 108], [195, 108]]) {
      assert.deepEqual(pixel(pixels, x, y), kShipRed, `the ship's pixel (${x},${y})`);
    }
    // "     Use the Mouse, Razo!": 20 characters after five blanks, in the top text row.
    const banner = find_colour(pixels, kTextWhite, [0, 7], [40, 239]);
    assert.ok(banner.count > 100, 'the banner\'s white text is in the top character row');
    assert.equal(find_colour(pixels, kTextWhite, kSceneRows).count, 0, 'no white below it');
    assert.equal(find_colour(pixels, kShotYellow).count, 0, 'no shot before a click');
    const message = await page.textContent('#message');
    assert.match(message, /Click the picture/);
  });

  test('a click captures the mouse and does not fire', async () => {
    await page.mouse.move(400, 300);
    await page.mouse.down();
    // Held while the browser grants the lock, as a player's click is.
    await wait_for_state(page, 'captured');
    assert.match(await page.textContent('#message'), /^Esc frees the mouse/);
    await wait_for_frames(page, (await frames(page)) + 20);
    await page.mouse.up();
    await wait_for_frames(page, (await frames(page)) + 20);
    assert.equal(find_colour(await canvas_pixels(page), kShotYellow).count, 0,
        'the capturing click fired no shot');
  });

  test('the mouse steers the ship', async () => {
    const start = find_colour(await canvas_pixels(page), kShipRed, kSceneRows);
    await page.mouse.move(550, 360, { steps: 10 });
    await poll(async () => {
      const now = find_colour(await canvas_pixels(page), kShipRed, kSceneRows);
      return now.left >= start.left + 15 && now.top >= start.top + 5;
    }, 'the ship to move right and down');
  });

  test('the left button fires a shot', async () => {
    await page.mouse.down();
    await poll(async () => find_colour(await canvas_pixels(page), kShotYellow).count > 0,
        'a yellow shot');
    await page.mouse.up();
  });

  test('keys reach the game in the console\'s codes, none lost; Esc ends it', async () => {
    // All pressed at once, faster than the game reads them: one key a frame.
    for (const key of ['d', 'F1', 'Home', 'Tab', 'Backspace', 'Enter', 'Shift+A', 'Control+a',
                       'D']) {
      await page.keyboard.press(key);
    }
    // Tab and Enter are the browser's: they pressed the full-screen button. There the
    // Esc is the page's in Chromium; Firefox's own in Firefox, and the next the game's.
    assert.ok(await page.evaluate(() => document.fullscreenElement !== null));
    if (kRules.esc_leaves_full_screen) {
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => document.fullscreenElement === null);
      await wait_for_state(page, 'released');
    }
    await page.keyboard.press('Escape');
    await wait_for_state(page, 'over');
    assert.equal(await page.getAttribute('body', 'data-mode'), 'text');
    assert.equal(await page.textContent('#console'), kCredits);
    assert.ok(await page.isVisible('#console'));
    assert.ok(!(await page.isVisible('#screen')), 'mode 3 shows the console, not the canvas');
    recording = parse_recording(await page.evaluate(() => window.brombelRecording()));
    frames_at_end = await frames(page);
    const keys = recording.filter((f) => f.key !== 0).map((f) => f.key);
    // An extended key reads as 0 in one frame and as its scan code in the next.
    assert.deepEqual(keys, [100, 59, 71, 9, 8, 13, 65, 1, 68, 27]);
    assert.deepEqual(errors, []);
  });

  test('the recording holds the run as it was played', () => {
    assert.equal(recording.length, frames_at_end, 'every frame begun is recorded');
    assert.equal(recording.at(-1).key, 27, 'the last frame read the Esc');
    const first_motion = recording.findIndex((f) => f.dx !== 0 || f.dy !== 0);
    const first_press = recording.findIndex((f) => f.buttons !== 0);
    assert.ok(first_motion > 0, 'the mouse moved');
    assert.ok(first_press > first_motion, 'the first press the game saw came after the motion');
    assert.ok(recording.every((f) => (f.buttons & ~1) === 0), 'only the left button was used');
    // The mouse moved before the first key; what a browser counts on its own once in
    // full screen is not the mouse's (headless Firefox, driven over BiDi, moves its
    // locked cursor to the middle of the larger window; with a real mouse it does not).
    const moved = recording.slice(0, recording.findIndex((f) => f.key !== 0));
    const dx = moved.reduce((sum, f) => sum + f.dx, 0);
    const dy = moved.reduce((sum, f) => sum + f.dy, 0);
    assert.equal(dx, 150, 'every count of the motion to the right arrived');
    assert.equal(dy, 60, 'every count of the motion down arrived');
  });

  test('the recording replays on the page as in the headless host', async () => {
    const time_line = (await page.evaluate(() => window.brombelRecording())).split('\n')[1];
    const time_s = Number(time_line.split(' ')[1]);
    // Up to the frame before the Esc, where both stop with the picture still up.
    const text = demo_text(time_s, recording);
    await check_same_as_headless('recorded', text, recording.length - 1, recording.length);
  });

});

describe('a demo played on the page', () => {
  // Steering both ways, two shots, the stars' jitter on and off.
  const kFrames = [];
  for (let i = 0; i < 320; ++i) {
    const frame = { key: 0, dx: 0, dy: 0, buttons: 0 };
    if (i >= 20 && i < 60) Object.assign(frame, { dx: 9, dy: 4 });
    if (i === 60) frame.key = 100;
    if ((i >= 70 && i < 76) || (i >= 90 && i < 93) || (i >= 180 && i < 183)) frame.buttons = 1;
    if (i >= 100 && i < 140) Object.assign(frame, { dx: -12, dy: -5 });
    if (i === 150) frame.key = 68;
    if (i >= 160 && i < 200) Object.assign(frame, { dx: 3, dy: -6 });
    kFrames.push(frame);
  }
  const kText = demo_text(1734856800, kFrames);

  test('stopped at a frame, matches the headless host', async () => {
    await check_same_as_headless('synthetic', kText, 150, kFrames.length);
  });

  test('played to its end, matches the headless host', async () => {
    await check_same_as_headless('synthetic', kText, null, kFrames.length);
  });

  // Half the page's first memory and more, in over 250,000 frames: checked whole, then
  // played a frame at a time. Midway the memory grows, as a long recording makes it, and
  // the canvas goes on showing the frame buffer.
  test('of 2 MB plays as the headless host plays it, the memory growing as it goes', async () => {
    const block = kText.slice(kText.indexOf('\n', kText.indexOf('\n') + 1) + 1);
    const big = kText.slice(0, kText.length - block.length) + block.repeat(800);
    assert.ok(big.length > 2e6);
    const grow = async (page) => {
      await wait_for_frames(page, 100);
      const bytes = () => page.evaluate(() => Module.HEAPU8.length);
      const before = await bytes();
      assert.notEqual(await page.evaluate(() => Module._malloc(32 << 20)), 0);
      assert.ok((await bytes()) > before, 'the memory grew');
    };
    await check_same_as_headless('big', big, 300, kFrames.length * 800, grow);
  });

  // The longest demo there is (kMaxDemoFileBytes, 128 MiB: days of play) plays on the
  // page; one byte more is refused in a line that says so.
  test('as long as the longest there is plays, and one byte longer is refused', async () => {
    const kLongest = 128 << 20;
    const header = kText.slice(0, kText.indexOf('\n', kText.indexOf('\n') + 1) + 1);
    const block = kText.slice(header.length);
    const repeats = Math.floor((kLongest - header.length - 4097) / block.length);
    let rest = kLongest - header.length - repeats * block.length;
    const comments = [];
    for (; rest > 0; rest -= comments.at(-1).length) {
      comments.push('#'.padEnd((rest > 4001 ? 4000 : rest) - 1, 'c') + '\n');
    }
    const longest = header + block.repeat(repeats) + comments.join('');
    assert.equal(longest.length, kLongest);
    await check_same_as_headless('longest', longest, 100, null);

    await writeFile(join(fixtures, 'longer.demo'), longest + '#');
    const { page } = await open_page('?demo=longer.demo');
    try {
      await wait_for_state(page, 'refused');
      const line = longest.split('\n').length;
      assert.match(await page.textContent('#message'), new RegExp(
          `could not start.*longer\\.demo:${line}: the file goes on past ${kLongest} bytes`));
      assert.equal(await frames(page), 0, 'nothing ran');
    } finally {
      await page.close();
    }
  });

  test('ended by its Esc, the canvas keeps the Esc frame, as the headless dump does',
       async () => {
    // A browser that draws seldom (a busy machine): the game's last frame comes and
    // goes between two of the browser's, and the credits follow at once.
    const seldom = () => {
      const draw = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (callback) => setTimeout(() => draw(callback), 250);
    };
    const ended = [...kFrames.slice(0, 60), { key: 27, dx: 5, dy: 2, buttons: 1 }];
    const text = demo_text(1734856800, ended);
    await writeFile(join(fixtures, 'esc.demo'), text);
    const { page, errors } = await open_page('?demo=esc.demo', [seldom]);
    try {
      await wait_for_state(page, 'over');
      const dump = await headless_dump(fixtures, 'esc', text, ended.length);
      assert.equal(first_difference(await canvas_pixels(page), dump_to_pixels(dump)), -1);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });

  test('a bad demo is refused with the parser\'s message', async () => {
    await writeFile(join(fixtures, 'broken.demo'), 'brombel-demo 1\ntime 0\n1 2 3\n');
    const { page, console_lines } = await open_page('?demo=broken.demo');
    try {
      await wait_for_state(page, 'refused');
      assert.match(await page.textContent('#message'), /could not start/);
      assert.ok(console_lines.includes('brombel: broken.demo:3: expected 4 numbers, found 3'),
          console_lines.join('\n'));
      assert.equal(await frames(page), 0, 'nothing ran');
    } finally {
      await page.close();
    }
  });

  test('a demo name that is not a file beside the page is refused', async () => {
    const { page } = await open_page('?demo=..%2Fsecret');
    try {
      await wait_for_state(page, 'refused');
      assert.ok(!server.requested.some((path) => path.includes('secret')));
    } finally {
      await page.close();
    }
  });
});

describe('the page\'s drawing', () => {
  test('draws the newest picture once for each frame the browser draws, never twice',
       async () => {
    const { page, errors } = await open_page('', [count_presents]);
    try {
      await start_game(page);
      const start = await page.evaluate(() => [window.brombelAnimationFrames.length,
                                               Module._brombel_frames()]);
      await page.waitForFunction((n) => window.brombelAnimationFrames.length >= n + 120,
          start[0], { polling: 50 });
      const drawn = await page.evaluate(
          (from) => window.brombelAnimationFrames.slice(from).map((f) => f.presents), start[0]);
      assert.ok(drawn.every((n) => n <= 1), `pictures drawn in a frame: ${drawn.join(' ')}`);
      assert.ok(drawn.includes(1), 'the picture was drawn');
      assert.ok((await frames(page)) > start[1], 'the game went on meanwhile');
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});

describe('the page\'s picture and its words', () => {
  test('the picture is the largest 4:3 box beside or above the hint, which never covers it',
       async () => {
    const { page } = await open_page();
    try {
      await wait_for_state(page, 'ready');
      // A phone upright and on its side, a laptop, a wide window, a tall one.
      for (const [width, height] of [[390, 844], [844, 390], [800, 600], [1000, 450], [500, 700],
                                     [1280, 720]]) {
        await page.setViewportSize({ width, height });
        const box = await page.evaluate(() => {
          const rect = (id) => {
            const r = document.getElementById(id).getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom,
                     width: r.width, height: r.height };
          };
          const canvas = document.getElementById('screen');
          return { canvas: rect('screen'), stage: rect('stage'), bar: rect('bar'),
                   message: rect('message'), rendering: getComputedStyle(canvas).imageRendering,
                   pixels: [canvas.width, canvas.height] };
        });
        const size = `${width}x${height}`;
        const { canvas, stage, bar, message } = box;
        const fit = Math.min(stage.width, stage.height * 4 / 3);
        assert.ok(Math.abs(canvas.width - fit) < 1, `${size}: ${canvas.width} wide, ${fit} fits`);
        assert.ok(Math.abs(canvas.height - canvas.width * 3 / 4) < 1, `${size}: 4:3`);
        assert.ok(canvas.left >= stage.left - 0.5 && canvas.right <= stage.right + 0.5 &&
                  canvas.top >= stage.top - 0.5 && canvas.bottom <= stage.bottom + 0.5,
                  `${size}: the picture is within its stage`);
        const apart = bar.left >= canvas.right - 0.5 || bar.top >= canvas.bottom - 0.5;
        assert.ok(apart, `${size}: the hint is beside or below the picture`);
        assert.ok(message.left >= 0 && message.top >= 0 && message.right <= width &&
                  message.bottom <= height, `${size}: the hint is on the page`);
        assert.deepEqual(box.pixels, [320, 200]);
        assert.equal(box.rendering, 'pixelated');
      }
    } finally {
      await page.close();
    }
  });

  // A fresh renderer takes some 8 ms over a page's first text: the words under the
  // picture are laid out after the first picture, in a place kept for them.
  test('the first picture comes before the words under it, which take no room from it',
       async () => {
    const at_ready = () => {
      new MutationObserver((_, observer) => {
        if (document.body.getAttribute('data-state') !== 'ready') return;
        observer.disconnect();
        window.brombelAtReady = {
          words: document.getElementById('watch').checkVisibility(),
        };
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-state'] });
    };
    // (A button's label: the message's own box stands while its text waits.)
    const words_shown = (page) => page.evaluate(() => document.getElementById('watch')
        .checkVisibility());
    const { page } = await open_page('', [at_ready]);
    try {
      await wait_for_state(page, 'ready');
      const ready = await page.evaluate(() => window.brombelAtReady);
      assert.equal(ready.words, false, 'the words wait for the first picture');
      await poll(() => words_shown(page), 'the words under the picture');
      // The place kept is the place the words take while loading, wherever the bar is
      // (the hint that follows may take more: a second line, the replay's buttons).
      for (const [width, height] of [[390, 844], [844, 390], [320, 480], [1920, 1200]]) {
        await page.setViewportSize({ width, height });
        const [kept, taken] = await page.evaluate(() => {
          const root = document.documentElement;
          const bar = () => document.getElementById('bar').getBoundingClientRect().height;
          // What the bar holds while loading.
          document.getElementById('message').textContent = 'Loading…';
          for (const id of ['save', 'copy']) document.getElementById(id).hidden = true;
          root.setAttribute('data-text', 'later');
          const before = bar();
          root.removeAttribute('data-text');
          return [before, bar()];
        });
        assert.ok(Math.abs(kept - taken) < 0.5, `${width}x${height}: ${kept} kept, ${taken} taken`);
      }
    } finally {
      await page.close();
    }
  });

  test('a slow load still says "Loading…", in the place kept for it', async () => {
    await writeFile(join(fixtures, 'held.demo'), demo_text(0, [{ key: 0, dx: 0, dy: 0, buttons: 0 }]));
    const release = server.hold(['held.demo']);
    const { page } = await open_page('?demo=held.demo');
    try {
      const before = await page.evaluate(() => document.getElementById('screen')
          .getBoundingClientRect().height);
      await poll(() => page.evaluate(() => document.getElementById('watch').checkVisibility()),
                 'the words under the picture');
      assert.equal(await page.textContent('#message'), 'Loading…');
      assert.equal(await page.evaluate(() => document.body.getAttribute('data-state')), 'loading');
      assert.ok(Math.abs(await page.evaluate(() => document.getElementById('screen')
          .getBoundingClientRect().height) - before) < 0.5, 'the picture did not move');
    } finally {
      release();
      server.hold([]);
      await page.close();
    }
  });

  test('the picture is named for assistive technology and the messages are announced',
       async () => {
    const { page } = await open_page();
    try {
      await wait_for_state(page, 'ready');
      assert.ok(await page.visible_by_role('img', /game's picture/i));
      const status = () => page.text_by_role('status');
      assert.match(await status(), /Click the picture to play/);
      await page.mouse.move(400, 300);
      await page.mouse.down();
      await wait_for_state(page, 'captured');
      await page.mouse.up();
      assert.match(await status(), /Esc frees the mouse/);
    } finally {
      await page.close();
    }
  });
});

describe('the page\'s mouse', () => {
  test('a released mouse counts nothing until a click captures it again', async () => {
    const { page, errors } = await open_page('?record=1');
    try {
      await wait_for_state(page, 'ready');
      await page.mouse.move(400, 300);
      await page.mouse.down();
      await wait_for_state(page, 'captured');
      await page.mouse.up();
      await page.evaluate(() => document.exitPointerLock());
      await wait_for_state(page, 'released');
      assert.match(await page.textContent('#message'), /Click the picture to play on/);
      await page.mouse.move(500, 350, { steps: 5 });
      await page.mouse.down();
      await wait_for_state(page, 'captured');
      await page.mouse.up();
      await page.mouse.move(520, 350, { steps: 2 });
      await poll(async () => {
        const text = await page.evaluate(() => window.brombelRecording());
        return parse_recording(text).reduce((sum, f) => sum + f.dx, 0) === 20;
      }, 'the motion after the second capture, and only that, to be counted');
      const played = parse_recording(await page.evaluate(() => window.brombelRecording()));
      assert.ok(played.every((f) => f.dy === 0 && f.buttons === 0), 'no press, no motion down');
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });

  // Without the lock, the mouse is the PC's while it is over the picture: its motion
  // there counts, a press there fires, and nothing counts outside it.
  const kWithoutLock = [
    ['the browser refuses the lock', () => {
      Element.prototype.requestPointerLock = function () {
        setTimeout(() => document.dispatchEvent(new Event('pointerlockerror')));
      };
    }, 'lock-refused', /would not capture the mouse/],
    ['the browser has no pointer lock', () => {
      delete Element.prototype.requestPointerLock;
    }, 'ready', null],
  ];
  for (const [what, init_script, state, message] of kWithoutLock) {
    test(`when ${what}, the mouse steers and fires over the picture`, async () => {
      const { page, errors } = await open_page('?record=1', [init_script]);
      try {
        await wait_for_state(page, 'ready');
        await page.mouse.move(400, 300);
        await page.mouse.down();
        await page.mouse.up();
        await wait_for_state(page, state);
        if (message) assert.match(await page.textContent('#message'), message);
        else assert.match(await page.textContent('#warning'), /no pointer lock/);
        const counted = async () => {
          const played = parse_recording(await page.evaluate(() => window.brombelRecording()));
          return { dx: played.reduce((sum, f) => sum + f.dx, 0) - arrival,
                   pressed: played.some((f) => f.buttons === 1) };
        };
        // What the mouse's arrival on the picture counted: nothing in Chromium, where a
        // page's first motion comes from nowhere; in Firefox the way from where the
        // pointer last was, in whichever page.
        let arrival = 0;
        await wait_for_frames(page, (await frames(page)) + 2);
        arrival = (await counted()).dx;
        await page.mouse.move(440, 300, { steps: 4 });
        await poll(async () => (await counted()).dx === 40, 'the motion over the picture');
        await page.mouse.down();
        await poll(async () => (await counted()).pressed, 'the press over the picture');
        await page.mouse.up();
        // Off the picture (into the bar below it) nothing counts.
        await page.mouse.move(440, 595, { steps: 2 });
        await page.mouse.move(600, 595, { steps: 4 });
        const frame = await frames(page);
        await wait_for_frames(page, frame + 10);
        assert.equal((await counted()).dx, 40, 'only the motion over the picture counts');
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    });
  }
});

describe('the page ends and refuses as DOS and the browser would', () => {
  test('Ctrl+C stops the game at once, without the credits', async () => {
    const { page, errors } = await open_page();
    try {
      await wait_for_state(page, 'ready');
      await page.mouse.move(400, 300);
      await page.mouse.down();
      await wait_for_state(page, 'captured');
      await page.mouse.up();
      await page.keyboard.press('Control+c');
      await wait_for_state(page, 'break');
      const stopped_at = await frames(page);
      // Nothing to wait for but time: in 100 ms of the page's clock the game would have
      // run ten frames.
      const now = await page.evaluate(() => performance.now());
      await page.waitForFunction((t) => performance.now() >= t + 100, now, { polling: 10 });
      assert.equal(await frames(page), stopped_at, 'no frame runs after the break');
      assert.equal(await page.textContent('#console'), '');
      assert.match(await page.textContent('#message'), /Ctrl\+C/);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });

  // The module aborts mid-game: asked for a file of 2 GiB, more than its memory may
  // grow to (512 MiB), it runs out of memory. The page says so, and offers nothing of
  // the run, then or after any later frame or input.
  test('a module that crashed is said to have, and its run is no longer offered', async () => {
    const { page } = await open_page();
    try {
      await wait_for_state(page, 'ready');
      await poll(() => page.isVisible('#save'), 'Save replay offered during the game');
      assert.ok(await page.isVisible('#copy'));
      await page.evaluate(() => {
        const path = Module._malloc(2);
        Module.HEAPU8.set([120, 0], path);
        try {
          Module._brombel_new_file(path, 0x7fffffff);
        } catch {
          // the abort, which the page is told of
        }
      });
      await wait_for_state(page, 'crashed');
      assert.match(await page.textContent('#message'), /^The game stopped with an error: /);
      await page.mouse.move(400, 300);
      await page.mouse.down();
      await page.mouse.up();
      await page.keyboard.press('Escape');
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(
          () => requestAnimationFrame(() => requestAnimationFrame(resolve)))));
      assert.equal(await page.getAttribute('body', 'data-state'), 'crashed');
      for (const button of ['#save', '#copy', '#save-gif', '#again']) {
        assert.ok(!(await page.isVisible(button)), `${button} is not offered`);
      }
    } finally {
      await page.close();
    }
  });

  test('a browser without WebAssembly is told so, and the module is not loaded', async () => {
    const before_count = server.requested.length;
    const { page } = await open_page('', [() => { delete window.WebAssembly; }]);
    try {
      await wait_for_state(page, 'no-wasm');
      assert.match(await page.textContent('#message'), /WebAssembly/);
      assert.ok(await page.isVisible('#message'));
      const asked = server.requested.slice(before_count);
      assert.ok(!asked.some((path) => /^\/brombel\.(js|wasm)$/.test(path)), asked.join(' '));
    } finally {
      await page.close();
    }
  });

  test('bad arguments in the address are refused', async () => {
    const { page } = await open_page('?frames=many');
    try {
      await wait_for_state(page, 'refused');
      assert.equal(await page.evaluate(() => Module._brombel_frames()), 0);
    } finally {
      await page.close();
    }
  });

  // The page takes the parameters its option table marks and no others: one the page
  // does not know, or an option of the program that a page cannot do, is refused in one
  // line that names it, on the page and in the console.
  const kRefusedAddresses = [
    ['?foo=1', 'foo', "'foo', which the page does not know"],
    ['?dump=x', 'dump',
     "'dump', an option of the brombel program that the page does not take"],
    ['?frames=10&frame=20', 'frame', "'frame', which the page does not know"],
    ['?record=yes', 'record', "record: expected 1, found 'yes'"],
  ];
  for (const [query, name, why] of kRefusedAddresses) {
    test(`${query} is refused with a line naming ${name}`, async () => {
      const { page, console_lines } = await open_page(query);
      try {
        await wait_for_state(page, 'refused');
        const shown = await page.textContent('#message');
        assert.ok(shown.startsWith('The game could not start with this address: '), shown);
        assert.ok(shown.includes(why), shown);
        const said = console_lines.filter((l) => l.startsWith('brombel: '));
        assert.equal(said.length, 1, console_lines.join('\n'));
        assert.ok(said[0].includes(why) && !said[0].includes('\n'), said[0]);
        assert.equal(await page.evaluate(() => Module._brombel_frames()), 0, 'nothing ran');
      } finally {
        await page.close();
      }
    });
  }
});
