// What the page costs the browser while it plays: the CPU time of every process of a
// headless Chromium playing the game for 10 s with the mouse moving, against the same
// for a plain page that draws a changing 320 x 200 picture on every animation frame,
// both at once in one run. A page that only drew its picture would cost about what
// the plain one costs: the game's own work is a fraction of a per cent of a core.
//
//   node bench/page_cpu.mjs SITE_DIR RESULTS_DIR [SECONDS]
//
// Writes RESULTS_DIR/page_cpu.rows.json for bench/report.py: the ratio of the two (its
// budget), the game's frames a second, and each browser's share of a core. Needs the
// page built (make web) and Playwright's driver (web/test: npm ci).
import { readFile, readdir, rm, mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const kTestDir = fileURLToPath(new URL('../web/test/', import.meta.url));
const { chromium } = await import(join(kTestDir, 'node_modules/playwright-core/index.mjs'));
const { start_server } = await import(join(kTestDir, 'support/server.mjs'));

const kRatioBudget = 1.25;
// The game waits 10 ms a frame: as in the window, a little under 100 frames a second.
const kFrameRateMin = 95;
const kFrameRateMax = 101;
const kClockTicksPerSecond = 100;  // USER_HZ, what /proc/PID/stat counts in
const kMoveIntervalMs = 16;  // a mouse reports about this often while it moves
const { kChromiumFlags } = await import(join(kTestDir, 'support/driver.mjs'));
const kFlags = ['--headless', ...kChromiumFlags];

// The plain page: the game's 4:3 box and a picture in it that changes every frame.
const kControlPage = `<!doctype html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
body { display: flex; align-items: center; justify-content: center; }
canvas { width: min(100vw, 133.3333vh); aspect-ratio: 4 / 3; image-rendering: pixelated; }
</style></head><body><canvas id="screen" width="320" height="200"></canvas><script>
var context = document.getElementById('screen').getContext('2d', { alpha: false });
var image = context.createImageData(320, 200);
var pixels = new Uint32Array(image.data.buffer);
var frame = 0;
function draw() {
  ++frame;
  for (var i = 0; i < pixels.length; ++i) pixels[i] = 0xFF000000 | ((i + frame) * 2654435761);
  context.putImageData(image, 0, 0);
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
</script></body></html>
`;

// Every process under `root` (the browser's own, its renderers, its GPU process...).
async function process_tree(root) {
  const parents = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = await readFile(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [root];
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!tree.includes(pid) && tree.includes(parent)) {
        tree.push(pid);
        grew = true;
      }
    }
  }
  return tree;
}

// CPU seconds, user and system, of each process of the tree.
async function cpu_seconds(pids) {
  const times = new Map();
  for (const pid of pids) {
    try {
      const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
      times.set(pid, (Number(fields[11]) + Number(fields[12])) / kClockTicksPerSecond);
    } catch {
      times.set(pid, 0);
    }
  }
  return times;
}

// The browser's own process: the one started with this profile.
async function browser_pid(profile) {
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const command = (await readFile(`/proc/${name}/cmdline`, 'utf8')).split('\0');
      if (command.includes(`--user-data-dir=${profile}`) &&
          !command.some((arg) => arg.startsWith('--type='))) {
        return Number(name);
      }
    } catch {
      // gone meanwhile
    }
  }
  throw new Error(`no browser running with the profile ${profile}`);
}

// A browser of its own, with a fresh profile, showing `url`.
async function open(url) {
  const profile = await mkdtemp(join(tmpdir(), 'brombel-page-cpu-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.BROMBEL_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: kFlags,
    viewport: { width: 800, height: 600 },
  });
  const page = context.pages()[0] ?? (await context.newPage());
  await page.goto(url);
  return {
    page,
    pid: await browser_pid(profile),
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

async function main() {
  const [site, results, seconds_text] = process.argv.slice(2);
  const seconds = Number(seconds_text ?? 10);
  const control_dir = await mkdtemp(join(tmpdir(), 'brombel-page-cpu-'));
  await writeFile(join(control_dir, 'control.html'), kControlPage);
  const server = await start_server([site, control_dir]);
  const game = await open(`${server.origin}/`);
  const control = await open(`${server.origin}/control.html`);
  try {
    await game.page.waitForFunction(() => document.body.dataset.state === 'ready').catch(
      async (error) => {
        // Say what the page was doing instead, so that a run that failed can be read.
        const shown = await game.page.evaluate(
          () => `state ${document.body.dataset.state}, ${document.visibilityState}: ` +
                document.body.innerText.slice(0, 200));
        throw new Error(`the game's page never got ready (${shown})`, { cause: error });
      });
    for (const { page } of [game, control]) {
      await page.mouse.move(400, 300);
      await page.mouse.down();
      await page.mouse.up();
    }
    await game.page.waitForFunction(() => document.body.dataset.state === 'captured');

    const trees = [await process_tree(game.pid), await process_tree(control.pid)];
    const before = await Promise.all(trees.map(cpu_seconds));
    const frames_before = await game.page.evaluate(() => Module._brombel_frames());
    const start_ms = performance.now();
    // The mouse goes round in a circle on both pages, a step every few milliseconds.
    for (let step = 0; performance.now() - start_ms < seconds * 1000; ++step) {
      const x = 400 + 150 * Math.cos(step / 20);
      const y = 300 + 100 * Math.sin(step / 20);
      await Promise.all([game.page.mouse.move(x, y), control.page.mouse.move(x, y)]);
      await new Promise((resolve) => setTimeout(resolve, kMoveIntervalMs));
    }
    const elapsed_s = (performance.now() - start_ms) / 1000;
    const frames = (await game.page.evaluate(() => Module._brombel_frames())) - frames_before;
    const after = await Promise.all(trees.map(cpu_seconds));
    const used = trees.map((pids, i) =>
      pids.reduce((sum, pid) => sum + after[i].get(pid) - before[i].get(pid), 0));
    const [game_share, control_share] = used.map((s) => (100 * s) / elapsed_s);
    const ratio = used[0] / used[1];
    console.log(`page: ${game_share.toFixed(1)} % of a core; plain page drawing the same ` +
                `size: ${control_share.toFixed(1)} %; ratio ${ratio.toFixed(2)} ` +
                `(budget ${kRatioBudget}); the game ran ${(frames / elapsed_s).toFixed(1)} ` +
                'frames a second');
    const rows = [
      { key: 'web.cpu_ratio', name: 'page: CPU, to a plain page drawing 320x200 a frame',
        value: ratio, unit: 'x', max: kRatioBudget },
      { key: 'web.cpu_ratio_page', name: 'page: CPU of all the browser\'s processes',
        value: game_share, unit: '% core' },
      { key: 'web.cpu_ratio_plain', name: 'page: the plain page\'s, beside it',
        value: control_share, unit: '% core' },
      { key: 'web.frame_rate', name: 'page: game frames a second', value: frames / elapsed_s,
        unit: '/s', min: kFrameRateMin, max: kFrameRateMax },
    ];
    if (results) {
      await writeFile(join(results, 'page_cpu.rows.json'), JSON.stringify({ rows }, null, 1));
    }
  } finally {
    await game.close();
    await control.close();
    await server.close();
    await rm(control_dir, { recursive: true, force: true });
  }
}

await main();
