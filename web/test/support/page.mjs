// What the tests read from the brombel page, and how they wait for it: every wait polls
// for a condition and gives up after a bound.
import assert from 'node:assert/strict';

export const kScreenWidth = 320;
export const kScreenHeight = 200;
export const kDumpBytes = 64000 + 768;

// A page of its own in a browser's `context` at `url`, with the page's errors and
// console lines collected; `init_scripts` run before the page's own.
export async function open_page_in(context, url, init_scripts = []) {
  const page = await context.new_page();
  for (const script of init_scripts) await page.addInitScript(script);
  await page.goto(url);
  return { page, errors: page.errors, console_lines: page.console_lines };
}

// Counts the pictures handed to the canvas in each frame the browser draws:
// brombelAnimationFrames[i].presents.
export function count_presents() {
  window.brombelAnimationFrames = [];
  let presents = 0;
  const original = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    ++presents;
    return original.apply(this, args);
  };
  const frame = () => {
    window.brombelAnimationFrames.push({ presents });
    presents = 0;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

// Every wait here is for the page's own word (its state attribute, its frame count);
// the bound only turns a word that never comes into a failure rather than a hang, so
// it is long enough for a small machine that is busy (BROMBEL_WEB_WAIT_MS).
export const kWaitMs = Number(process.env.BROMBEL_WEB_WAIT_MS || 60000);

export async function wait_for_state(page, state, timeout = kWaitMs) {
  await page.waitForFunction((s) => document.body?.getAttribute('data-state') === s, state, {
    timeout,
    polling: 20,
  });
}

// A game of the player's own waits at its first picture for the player: a click on the
// picture starts it, and captures the mouse.
export async function start_game(page) {
  await page.waitForFunction(() => ['ready', 'released', 'lock-refused'].includes(
      document.body?.getAttribute('data-state')), null, { timeout: kWaitMs, polling: 20 });
  const box = await page.box('#screen');
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await wait_for_state(page, 'captured');
  await page.mouse.up();
}

export async function poll(condition, what, timeout_ms = kWaitMs) {
  const deadline = Date.now() + timeout_ms;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

export function parse_recording(text) {
  const lines = text.split('\n');
  assert.equal(lines[0], 'brombel-demo 1');
  assert.match(lines[1], /^time -?\d+$/);
  assert.equal(lines.at(-1), '', 'the recording ends with a whole line');
  return lines.slice(2, -1).map((line) => {
    assert.match(line, /^\d+ -?\d+ -?\d+ \d+$/);
    const [key, dx, dy, buttons] = line.split(' ').map(Number);
    return { key, dx, dy, buttons };
  });
}

// The demo text a run with record=1 has recorded so far, as frames.
export async function recording(page) {
  return parse_recording(await page.evaluate(() => window.brombelRecording()));
}

export async function frames(page) {
  return page.evaluate(() => Module._brombel_frames());
}

// From the page's first bytes on: until the module is in place, no frame has begun.
export async function wait_for_frames(page, count, timeout = kWaitMs) {
  await page.waitForFunction((n) => Module._brombel_frames?.() >= n, count, {
    timeout,
    polling: 10,
  });
}

function decode_base64(text) {
  return new Uint8Array(Buffer.from(text, 'base64'));
}

// The canvas's 320 x 200 pixels as red, green, blue, alpha bytes.
export async function canvas_pixels(page) {
  const text = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 8192) {
      binary += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    }
    return btoa(binary);
  });
  return decode_base64(text);
}

// The machine's frame buffer and palette in the layout of `brombel --dump`.
export async function frame_buffer(page) {
  const text = await page.evaluate((bytes) => {
    const at = Module._brombel_frame_buffer();
    const data = Module.HEAPU8.subarray(at, at + bytes);
    let binary = '';
    for (let i = 0; i < data.length; i += 8192) {
      binary += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    }
    return btoa(binary);
  }, kDumpBytes);
  return decode_base64(text);
}

export function pixel(pixels, x, y) {
  const at = (y * kScreenWidth + x) * 4;
  return [pixels[at], pixels[at + 1], pixels[at + 2]];
}

export function same_colour(a, b) {
  return a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
}

// Where pixels of one colour are, within rows and columns (inclusive ranges): their
// count and their bounding box.
export function find_colour(pixels, colour, rows = [0, kScreenHeight - 1],
                            columns = [0, kScreenWidth - 1]) {
  const found = { count: 0, left: Infinity, right: -Infinity, top: Infinity, bottom: -Infinity };
  for (let y = rows[0]; y <= rows[1]; ++y) {
    for (let x = columns[0]; x <= columns[1]; ++x) {
      if (!same_colour(pixel(pixels, x, y), colour)) continue;
      ++found.count;
      found.left = Math.min(found.left, x);
      found.right = Math.max(found.right, x);
      found.top = Math.min(found.top, y);
      found.bottom = Math.max(found.bottom, y);
    }
  }
  return found;
}

// The DAC's 6-bit level as the 8-bit level a screen shows.
export function dac_to_8bit(level) {
  return Math.floor((level * 255 + 31) / 63);
}

// The picture a dump stands for, as canvas pixels would hold it.
export function dump_to_pixels(dump) {
  const pixels = new Uint8Array(kScreenWidth * kScreenHeight * 4);
  for (let i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    const entry = 64000 + dump[i] * 3;
    pixels[i * 4] = dac_to_8bit(dump[entry]);
    pixels[i * 4 + 1] = dac_to_8bit(dump[entry + 1]);
    pixels[i * 4 + 2] = dac_to_8bit(dump[entry + 2]);
    pixels[i * 4 + 3] = 255;
  }
  return pixels;
}

// The first offset at which two byte arrays differ, or -1.
export function first_difference(a, b) {
  const length = Math.min(a.length, b.length);
  for (let i = 0; i < length; ++i) if (a[i] !== b[i]) return i;
  return a.length === b.length ? -1 : length;
}

// An init script: the files the page hands the browser to keep, as the browser would
// get them (a download's name and its bytes, read from the link's blob, as an array),
// in window.brombelDownloads in the order they came. Where the browser would put them
// is its own business; what the page gave is what the tests check, in either browser.
// (The page's policy lets no fetch read a blob: address, so the blobs are kept.)
export function note_downloads() {
  window.brombelDownloads = [];
  const blobs = new Map();
  const make_address = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const address = make_address(blob);
    blobs.set(address, blob);
    return address;
  };
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (!this.download || !blobs.has(this.href)) return click.call(this);
    const name = this.download;
    window.brombelDownloads.push(blobs.get(this.href).arrayBuffer().then(
        (bytes) => ({ name, bytes: Array.from(new Uint8Array(bytes)) })));
  };
}
