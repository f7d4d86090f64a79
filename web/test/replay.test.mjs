// Replays on the page: every run can be saved as a demo file or shared as a link
// (#replay=, the demo deflated in base64url), a link or a dropped file plays from its
// first frame to exactly the picture the native program reaches with the same demo,
// and a link or a file that is none says so in a line.
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { once } from 'node:events';
import { createDeflateRaw, deflateRawSync } from 'node:zlib';

import { kFirefox, launch_browser } from './support/driver.mjs';
import { forget_peaks, peak_page_bytes } from './support/memory.mjs';
import { headless_dump, played_dump, replay_link } from './support/native.mjs';
import {
  canvas_pixels, dump_to_pixels, first_difference, frame_buffer, frames, note_downloads,
  open_page_in, parse_recording, poll, start_game, wait_for_frames, wait_for_state,
} from './support/page.mjs';
import { start_server } from './support/server.mjs';

const kSiteDir = process.env.BROMBEL_SITE_DIR;
if (!kSiteDir) throw new Error('BROMBEL_SITE_DIR names no built page (make web-test does)');

let server;
let browser;
let fixtures;

before(async () => {
  fixtures = await mkdtemp(join(tmpdir(), 'brombel-replay-test-'));
  server = await start_server([kSiteDir, fixtures]);
  browser = await launch_browser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (fixtures) await rm(fixtures, { recursive: true, force: true });
});

function open_page(address = '', init_scripts = []) {
  return open_page_in(browser.context, `${server.origin}/${address}`,
                      [note_downloads, note_copied, ...init_scripts]);
}

// What the page hands the browser for the clipboard, as the browser would get it.
function note_copied() {
  window.brombelCopied = [];
  if (navigator.clipboard) {
    navigator.clipboard.writeText = (text) => {
      window.brombelCopied.push(text);
      return Promise.resolve();
    };
  }
}

// Loads the page anew after `act`, as a click on a link or a reload does.
async function loaded_after(page, act) {
  const load = page.next_load();
  await act();
  await load;
}

// Steering both ways, shots, the stars' jitter on: a run whose picture shows it all.
function busy_demo(time_s) {
  const lines = [];
  for (let i = 0; i < 240; ++i) {
    const dx = i >= 20 && i < 60 ? 9 : i >= 100 && i < 140 ? -12 : 0;
    const dy = i >= 20 && i < 60 ? 4 : i >= 100 && i < 140 ? -5 : 0;
    const buttons = (i >= 70 && i < 76) || (i >= 180 && i < 184) ? 1 : 0;
    lines.push(`${i === 60 ? 100 : 0} ${dx} ${dy} ${buttons}`);
  }
  return `brombel-demo 1\n# made by the replay tests\ntime ${time_s}\n${lines.join('\n')}\n`;
}

// The page's policy (web/stamp_site.cjs) let through all it did: no line of the
// console says it refused something.
function assert_nothing_refused(console_lines) {
  assert.deepEqual(console_lines.filter((line) => /Content Security Policy|Refused/.test(line)),
      []);
}

// The page played a replay to its end: its frame buffer is the native program's
// dump of the same demo, and the canvas shows it.
async function assert_native_picture(page, native_dump) {
  assert.equal(first_difference(await frame_buffer(page), native_dump), -1,
      'the page and the native program reach the same frame buffer and palette');
  assert.equal(first_difference(await canvas_pixels(page), dump_to_pixels(native_dump)), -1,
      'the canvas shows it');
}

// After a replay the page offers a game of the player's own, at the address without
// the replay.
async function assert_play_starts_a_live_game(page) {
  assert.ok(await page.isVisible('#again'), 'Play is offered');
  assert.equal(await page.textContent('#again'), 'Play');
  await loaded_after(page, () => page.click('#again'));
  assert.equal(await page.evaluate(() => location.href), `${server.origin}/`);
  await wait_for_state(page, 'ready');
  assert.equal(await page.evaluate(() => location.hash), '');
  assert.ok(!(await page.isVisible('#again')), 'a live game shows no Play before its end');
}

describe('a replay link', () => {
  test('made by brombel --replay-link, plays to the native picture, steering ignored',
       async () => {
    const text = busy_demo(1734856800);
    const path = join(fixtures, 'linked.demo');
    await writeFile(path, text);
    const fragment = await replay_link(path);
    assert.match(fragment, /^#replay=[\w-]+$/);
    const { page, errors, console_lines } = await open_page(fragment);
    try {
      await wait_for_state(page, 'ready');
      // The player's mouse and keys do nothing to a replay (but Ctrl+C, which would
      // stop it).
      await page.mouse.move(400, 300);
      await page.mouse.down();
      await page.mouse.move(600, 450, { steps: 5 });
      await page.keyboard.press('d');
      await page.mouse.up();
      await wait_for_state(page, 'stopped');
      assert.equal(await frames(page), 240);
      assert.equal(await page.textContent('#message'), 'The replay is over.');
      await assert_native_picture(page, await headless_dump(fixtures, 'linked', text, null));
      assert.deepEqual(errors, []);
      assert_nothing_refused(console_lines);
      await assert_play_starts_a_live_game(page);
    } finally {
      await page.close();
    }
  });

  // The address's parameters hold for a replay as for any run, each by its own rule:
  // frames=N ends it there, time=T sets the clock as --time does with --play, a
  // parameter the page does not take is refused by name, and a second demo is refused.
  const kWithParameters = [
    ['?frames=50&time=5', { frames: 50, time: 5 }],
    ['?frames=many', { refused: "frames: not a decimal integer: 'many'" }],
    ['?dump=x',
     { refused: "'dump', an option of the brombel program that the page does not take" }],
    ['?demo=other.demo', { refused: 'the address names the demo other.demo too' }],
  ];
  for (const [query, { frames: frame_count, time, refused }] of kWithParameters) {
    test(`after ${query} ${refused ? 'is refused by its rule' : `plays ${frame_count} frames`}`,
         async () => {
      const text = busy_demo(1734856800);
      const path = join(fixtures, 'with-parameters.demo');
      await writeFile(path, text);
      const { page, errors } = await open_page(`${query}${await replay_link(path)}`);
      try {
        if (refused) {
          await wait_for_state(page, 'refused');
          const message = await page.textContent('#message');
          assert.ok(message.startsWith('This replay cannot be played: ') &&
                    message.includes(refused), message);
          // (Refused before the module was asked for, or by the module.)
          assert.equal(await page.evaluate(() => Module._brombel_frames?.() ?? 0), 0,
                       'nothing ran');
        } else {
          await wait_for_state(page, 'stopped');
          assert.equal(await frames(page), frame_count);
          const time_line = (await page.evaluate(() => window.brombelRecording())).split('\n')[1];
          assert.equal(time_line, `time ${time}`);
          await assert_native_picture(page, await headless_dump(
              fixtures, 'with-parameters', text, frame_count, ['--time', String(time)]));
        }
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    });
  }

  // Each one line on the page, and a fresh game under it.
  const kBroken = [
    ['data that is not base64url', '#replay=AA*AA',
     /^This replay link is damaged: it has characters no replay link has\./],
    ['base64url that is not raw deflate data', '#replay=B3p6eno',
     /^This replay link is incomplete: copy the whole address\./],
    ['deflate data cut short', null, /^This replay link is incomplete: copy the whole address\./],
    // 129 MiB of one digit, in a link of 175 KB: refused at the demo limit.
    ['data that inflates past the longest demo',
     `#replay=${deflateRawSync(Buffer.alloc(129 << 20, '0')).toString('base64url')}`,
     /^This replay link is too long: its game is longer than any demo\./],
  ];
  for (const [what, given, says] of kBroken) {
    test(`with ${what} says so in a line and starts a fresh game`, async () => {
      let fragment = given;
      if (fragment === null) {
        const path = join(fixtures, 'cut.demo');
        await writeFile(path, busy_demo(5));
        const whole = await replay_link(path);
        fragment = whole.slice(0, 8 + Math.floor((whole.length - 8) / 8) * 4);
      }
      const { page, errors } = await open_page(fragment);
      try {
        await wait_for_state(page, 'ready');
        const line = await page.textContent('#warning');
        assert.match(line, says);
        assert.match(line, /^This replay link is [^()]*\. Here is a fresh game\.$/);
        assert.ok(!line.includes('\n'));
        // A live game: the mouse steers it, and it records.
        await page.mouse.move(400, 300);
        await page.mouse.down();
        await wait_for_state(page, 'captured');
        await page.mouse.up();
        assert.ok(await page.isVisible('#save'));
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    });
  }
});

describe('a replay link bomb', () => {
  // The longest demo there is (kMaxDemoFileBytes, hosts/core/demo/demo_format.h).
  const kMaxDemoBytes = 128 << 20;

  // #replay= and raw deflate of `bytes` zero bytes, deflated as it goes.
  async function zeros_link(bytes) {
    const deflate = createDeflateRaw({ level: 9 });
    const pieces = [];
    deflate.on('data', (piece) => pieces.push(piece));
    const zeros = Buffer.alloc(1 << 20);
    for (let written = 0; written < bytes; written += zeros.length) {
      if (!deflate.write(zeros)) await once(deflate, 'drain');
    }
    deflate.end();
    await once(deflate, 'end');
    return `#replay=${Buffer.concat(pieces).toString('base64url')}`;
  }

  // A gigabyte of zeros, in a link of 1.4 MB; Firefox takes an address of 1 MiB at
  // most, and so 700 MiB (a link of 0.95 MB).
  const kBombBytes = kFirefox ? 700 << 20 : 1 << 30;

  // The page's processes' peak against the same browser's showing a fresh game: a
  // browser of its own, so that no other test's page counts.
  test(`of ${kBombBytes >> 20} MiB of zeros is refused holding no more than the longest demo`,
       async () => {
    const bomb = await zeros_link(kBombBytes);
    const own = await launch_browser();
    try {
      const plain = await open_page_in(own.context, `${server.origin}/`);
      await start_game(plain.page);  // a game that plays, not one waiting for its player
      await wait_for_frames(plain.page, (await frames(plain.page)) + 20);
      const baseline = await peak_page_bytes(own.profile);
      await plain.page.close();
      await forget_peaks(own.profile);
      const { page, errors } = await open_page_in(own.context, `${server.origin}/${bomb}`);
      try {
        await wait_for_state(page, 'ready');
        assert.match(await page.textContent('#warning'), /longer than any demo/);
        const peak = await peak_page_bytes(own.profile);
        const mb = (bytes) => `${Math.round(bytes / 1e6)} MB`;
        assert.ok(peak <= 3 * baseline + kMaxDemoBytes,
                  `a peak of ${mb(peak)}, against ${mb(baseline)} for a fresh game`);
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    } finally {
      await own.close();
    }
  });
});

describe('a game played on the page, saved and shared', () => {
  let page;
  let errors;
  let console_lines;
  let native;  // the native program's dump of the saved file

  before(async () => {
    ({ page, errors, console_lines } = await open_page());
  });

  after(async () => {
    await page?.close();
  });

  async function save() {
    const before = await page.evaluate(() => window.brombelDownloads.length);
    await page.click('#save');
    await page.waitForFunction((n) => window.brombelDownloads.length > n, before);
    const { name, bytes } = await page.evaluate((n) => window.brombelDownloads[n], before);
    const text = Buffer.from(bytes).toString();
    const path = join(fixtures, name);
    await writeFile(path, text);
    return { name, path, text };
  }

  test('records without being asked, and saves the game so far during play', async () => {
    await wait_for_state(page, 'ready');
    assert.ok(await page.isVisible('#save') && await page.isVisible('#copy'));
    await page.mouse.move(400, 300);
    await page.mouse.down();
    await wait_for_state(page, 'captured');
    await page.mouse.up();
    await page.mouse.move(520, 380, { steps: 6 });
    await page.evaluate(() => document.exitPointerLock());
    await wait_for_state(page, 'released');
    const { name, text } = await save();
    const time_s = Number(/^time (\S+)$/m.exec(text)[1]);
    const stamp = new Date(time_s * 1000).toISOString().slice(0, 19).replace(/[-:]/g, '');
    assert.equal(name, `brombel-${stamp.replace('T', '-')}.demo`,
        'named for the game\'s switch-on time in UTC');
    const saved = parse_recording(text);
    assert.ok(saved.reduce((sum, f) => sum + f.dx, 0) === 120, 'the motion is in it');
    const later = parse_recording(await page.evaluate(() => window.brombelRecording()));
    assert.deepEqual(later.slice(0, saved.length), saved, 'the game so far, as it goes on');
  });

  test('saved at its end, replays natively to the page\'s last picture', async () => {
    await page.mouse.move(400, 300);
    await page.mouse.down();
    await wait_for_state(page, 'captured');
    await page.mouse.up();
    await page.mouse.move(330, 250, { steps: 4 });
    await page.mouse.down();
    await page.mouse.up();
    await page.keyboard.press('d');
    await page.keyboard.press('Escape');
    await wait_for_state(page, 'over');
    const { path, text } = await save();
    assert.equal(text, await page.evaluate(() => window.brombelRecording()));
    native = await played_dump(fixtures, 'saved', path);
    assert.equal(first_difference(await canvas_pixels(page), dump_to_pixels(native)), -1,
        'the native replay ends on the picture the page shows');
    assert.deepEqual(errors, []);
  });

  test('Copy link copies the address of the replay, which the native program plays',
       async () => {
    await page.click('#copy');
    await page.waitForFunction(() => /copied/.test(document.getElementById('warning').textContent));
    assert.equal(await page.textContent('#warning'), 'The link is copied.',
                 'a link a command line takes needs no word of it');
    const copied = await page.evaluate(() => window.brombelCopied.at(-1));
    assert.match(copied, new RegExp(`^${server.origin}/#replay=[\\w-]+$`));
    assert.equal(await page.evaluate(() => location.href), copied, 'the address carries it');
    assert.ok(!(await page.isVisible('#link')));
    assert.equal(first_difference(await played_dump(fixtures, 'copied', copied), native), -1,
        'the page\'s deflate and base64url read natively to the same run');
  });

  test('where the clipboard is refused, the link is shown to copy by hand', async () => {
    await page.evaluate(() => {
      navigator.clipboard.writeText = () => Promise.reject(new Error('Write permission denied.'));
    });
    await page.click('#copy');
    await page.waitForFunction(() => {
      const box = document.getElementById('link');
      return !box.hidden && box.getAttribute('aria-label') === 'The replay\'s link';
    });
    assert.match(await page.textContent('#warning'),
        /^No link was copied: Write permission denied/);
    const shown = await page.evaluate(() => document.getElementById('link').value);
    assert.equal(shown, await page.evaluate(() => location.href));
    assert.match(shown, /#replay=/);
    assert_nothing_refused(console_lines);
  });
});

describe('a link too long for a command line', () => {
  // One command-line argument holds 131,072 bytes, its ending NUL among them.
  const kArgumentBytes = 131072;

  // A busy game of some six minutes: the mouse never still, the button often down.
  function long_busy_demo() {
    let seed = 1;
    const next = (n) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % n;
    };
    const lines = [];
    for (let i = 0; i < 36000; ++i) lines.push(`0 ${next(199) - 99} ${next(199) - 99} ${next(2)}`);
    return `brombel-demo 1\ntime 1734856800\n${lines.join('\n')}\n`;
  }

  // Stands in for the run's own recording, which would take those minutes to make:
  // the page reads the recording from the module's memory through these two exports.
  async function record(page, text) {
    await page.evaluate((demo) => {
      const bytes = new TextEncoder().encode(demo);
      const at = Module._malloc(bytes.length);
      Module.HEAPU8.set(bytes, at);
      Module._brombel_recording = () => at;
      Module._brombel_recording_bytes = () => bytes.length;
    }, text);
  }

  const kNote = 'It is longer than one command-line argument may be: to play it natively, ' +
                'put the address in a file and run brombel --play FILE.';
  const kClipboards = [
    ['copied', null, `The link is copied. ${kNote}`],
    ['shown, the clipboard refused', () => {
      navigator.clipboard.writeText = () => Promise.reject(new Error('Write permission denied'));
    }, `No link was copied: Write permission denied. ${kNote} Here it is:`],
  ];
  for (const [how, clipboard, says] of kClipboards) {
    test(`${how}, says it plays natively from a file`, async () => {
      const { page, errors } = await open_page();
      try {
        await wait_for_state(page, 'ready');
        await record(page, long_busy_demo());
        if (clipboard) await page.evaluate(clipboard);
        await page.click('#copy');
        await page.waitForFunction(
            () => /copied/.test(document.getElementById('warning').textContent));
        assert.equal(await page.textContent('#warning'), says);
        const link = await page.evaluate(() => location.href);
        assert.ok(link.length >= kArgumentBytes, `a link of ${link.length} characters`);
        assert.equal(await page.isVisible('#link'), clipboard !== null);
        assert.deepEqual(errors, []);
      } finally {
        await page.close();
      }
    });
  }
});

describe('a replay file', () => {
  const kGiven = [
    ['dropped on the page', async (page, name, text) => {
      await page.evaluate(([file_name, file_text]) => {
        const files = new DataTransfer();
        files.items.add(new File([file_text], file_name));
        document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true }));
      }, [name, text]);
    }],
    ['picked with the file control', async (page, name, text) => {
      // The control comes with the words under the picture, just after it.
      await poll(() => page.evaluate(() => document.getElementById('file') !== null),
                 'the file control');
      assert.ok(await page.isVisible('#watch'));
      assert.equal(await page.textContent('#watch'), 'Watch a replay file');
      // The files a picker would hand over, set on the control the button opens.
      await page.evaluate(([file_name, file_text]) => {
        const files = new DataTransfer();
        files.items.add(new File([file_text], file_name, { type: 'text/plain' }));
        const picker = document.getElementById('file');
        picker.files = files.files;
        picker.dispatchEvent(new Event('change'));
      }, [name, text]);
    }],
  ];
  for (const [how, give] of kGiven) {
    test(`${how} plays to the native picture, then offers Play`, async () => {
      const text = busy_demo(1600000000);
      const { page, errors, console_lines } = await open_page();
      try {
        await wait_for_state(page, 'ready');
        await loaded_after(page, () => give(page, 'watched.demo', text));
        assert.equal(await page.evaluate(() => location.href), `${server.origin}/#watch`);
        await wait_for_state(page, 'stopped');
        await assert_native_picture(page, await headless_dump(fixtures, 'watched', text, null));
        assert.deepEqual(errors, []);
        assert_nothing_refused(console_lines);
        await assert_play_starts_a_live_game(page);
      } finally {
        await page.close();
      }
    });

    test(`${how}, when it is no demo, names its line on the page`, async () => {
      const { page } = await open_page();
      try {
        await wait_for_state(page, 'ready');
        await give(page, 'broken.demo', 'brombel-demo 1\ntime 0\n1 2 3\n');
        await wait_for_state(page, 'refused');
        assert.equal(await page.textContent('#message'),
            'This replay cannot be played: broken.demo:3: expected 4 numbers, found 3');
        assert.equal(await frames(page), 0, 'nothing ran');
        assert.ok(!(await page.isVisible('#save')), 'nothing to save');
        await assert_play_starts_a_live_game(page);
      } finally {
        await page.close();
      }
    });
  }
});
