// How soon the page shows its first picture, against a bare canvas page: each loaded
// in a fresh browser context (no cache, no service worker) of one headless Chromium,
// in turn, several times; the time from the start of the navigation to the first
// picture drawn on the canvas. The game's page says when: it turns to state "ready"
// right after its first putImageData. The bare page draws a 320 x 200 picture at its
// first animation frame and notes the time there. Each hands the time to a function
// the script put in the page beforehand: asking the page for it (waitForFunction)
// would run the driver's own scripts in it, some 10 ms of the page's main thread,
// while the slower of the two pages is still loading.
//
//   node bench/page_start.mjs SITE_DIR RESULTS_DIR [LOADS]
//
// Writes RESULTS_DIR/page_start.rows.json for bench/report.py: the ratio of the
// medians (its budget) and each median. Needs the page built (make web) and
// Playwright's driver (web/test: npm ci).
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const kTestDir = fileURLToPath(new URL('../web/test/', import.meta.url));
const { chromium } = await import(join(kTestDir, 'node_modules/playwright-core/index.mjs'));
const { start_server } = await import(join(kTestDir, 'support/server.mjs'));

const kRatioBudget = 1.3;
const { kChromiumFlags } = await import(join(kTestDir, 'support/driver.mjs'));
const kFlags = ['--headless', ...kChromiumFlags];

// The bare page: the canvas in a 4:3 box, one picture at the first animation frame.
const kBarePage = `<!doctype html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
body { display: flex; align-items: center; justify-content: center; }
canvas { width: min(100vw, 133.3333vh); aspect-ratio: 4 / 3; image-rendering: pixelated; }
</style></head><body><canvas id="screen" width="320" height="200"></canvas><script>
requestAnimationFrame(function () {
  var context = document.getElementById('screen').getContext('2d', { alpha: false });
  var image = context.createImageData(320, 200);
  var pixels = new Uint32Array(image.data.buffer);
  for (var i = 0; i < pixels.length; ++i) pixels[i] = 0xFF000000 | (i * 2654435761);
  context.putImageData(image, 0, 0);
  window.brombelShown(performance.now());
});
</script></body></html>
`;

// The floor: a page with nothing but the canvas and the game's module, fetched and
// compiled by the game's page's own head script as built, and started as that page
// starts it; no controls, no styles, no words, no policy. What the game's page would
// reach if everything else on it cost nothing.
async function module_only_page(site) {
  const built = await readFile(join(site, 'index.html'), 'utf8');
  const start = built.indexOf('<script>');
  const head_script = built.slice(start, built.indexOf('</script>', start) + '</script>'.length);
  const build = /brombel\.js\?v=(\w+)/.exec(built)[1];
  return `<!doctype html>
<html><head><meta charset="utf-8">${head_script}</head>
<body data-state="loading" data-mode="graphics"><canvas id="screen" width="320" height="200">
</canvas><p id="warning"></p><progress id="gif-progress" hidden></progress><script>
var compiled = window.brombelWasm;
window.Module = {
  arguments: [], print: function () {}, printErr: function (line) { console.warn(line); },
  onBrombelState: function (name) { document.body.setAttribute('data-state', name); },
  quit: function () {},
  instantiateWasm: function (imports, receive) {
    compiled.then(function (module) {
      return WebAssembly.instantiate(module, imports).then(function (instance) {
        receive(instance, module);
      });
    });
    return {};
  },
  onRuntimeInitialized: function () {
    requestAnimationFrame(function frame() {
      Module._brombel_animation_frame();
      requestAnimationFrame(frame);
    });
  }
};
var script = document.createElement('script');
script.src = 'brombel.js?v=${build}';
document.body.appendChild(script);
</script></body></html>
`;
}

// In the game's page, before its own script: the moment the state turns "ready".
function watch_for_ready() {
  new MutationObserver(function () {
    if (document.body.dataset.state === 'ready' && window.brombelFirstPicture === undefined) {
      window.brombelFirstPicture = performance.now();
      window.brombelShown(window.brombelFirstPicture);
    }
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-state'] });
}

// Milliseconds from the navigation's start to the first picture of `url`.
async function first_picture_ms(browser, url, game) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  try {
    const page = await context.newPage();
    if (game) await page.addInitScript(watch_for_ready);
    let shown_at;
    const shown = new Promise((resolve) => { shown_at = resolve; });
    await page.exposeFunction('brombelShown', (ms) => shown_at(ms));
    let timer;
    const late = new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error(`${url}: no first picture in 20 s`)), 20000);
    });
    await page.goto(url, { waitUntil: 'commit' });
    return await Promise.race([shown, late]).finally(() => clearTimeout(timer));
  } finally {
    await context.close();
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function main() {
  const [site, results, loads_text] = process.argv.slice(2);
  const loads = Number(loads_text ?? 15);
  const bare_dir = await mkdtemp(join(tmpdir(), 'brombel-page-start-'));
  await writeFile(join(bare_dir, 'bare.html'), kBarePage);
  await writeFile(join(bare_dir, 'module.html'), await module_only_page(site));
  const server = await start_server([site, bare_dir]);
  const browser = await chromium.launch({
    executablePath: process.env.BROMBEL_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: kFlags,
  });
  try {
    // One of each first, not counted: the browser's own start-up (its first renderer,
    // the wasm compiler's first use) is no page's.
    await first_picture_ms(browser, `${server.origin}/`, true);
    await first_picture_ms(browser, `${server.origin}/bare.html`, false);
    await first_picture_ms(browser, `${server.origin}/module.html`, true);
    const game = [];
    const bare = [];
    const module_only = [];
    for (let i = 0; i < loads; ++i) {
      game.push(await first_picture_ms(browser, `${server.origin}/`, true));
      bare.push(await first_picture_ms(browser, `${server.origin}/bare.html`, false));
      module_only.push(await first_picture_ms(browser, `${server.origin}/module.html`, true));
    }
    const ratio = median(game) / median(bare);
    console.log(`page: first picture ${median(game).toFixed(1)} ms after the navigation began ` +
                `(median of ${loads}), a bare canvas page's ${median(bare).toFixed(1)} ms; ` +
                `ratio ${ratio.toFixed(2)} (budget ${kRatioBudget})`);
    console.log(`  the game's: ${game.map((v) => v.toFixed(0)).join(' ')}`);
    console.log(`  the bare page's: ${bare.map((v) => v.toFixed(0)).join(' ')}`);
    const floor = median(module_only) / median(bare);
    console.log(`page: a page of the canvas and the module alone: ${median(module_only).toFixed(1)} ` +
                `ms, ratio ${floor.toFixed(2)}`);
    const rows = [
      { key: 'web.first_picture', name: 'page: first picture, to a bare canvas page\'s',
        value: ratio, unit: 'x', max: kRatioBudget },
      { key: 'web.first_picture_page', name: 'page: first picture after the navigation began',
        value: median(game), unit: 'ms' },
      { key: 'web.first_picture_bare', name: 'page: the bare canvas page\'s, the same way',
        value: median(bare), unit: 'ms' },
      { key: 'web.first_picture_module', name: 'page: the canvas and the module alone, to the bare page\'s',
        value: floor, unit: 'x' },
      { key: 'web.first_picture_module_ms', name: 'page: the same, after the navigation began',
        value: median(module_only), unit: 'ms' },
    ];
    if (results) {
      await writeFile(join(results, 'page_start.rows.json'), JSON.stringify({ rows }, null, 1));
    }
  } finally {
    await browser.close();
    await server.close();
    await rm(bare_dir, { recursive: true, force: true });
  }
}

await main();
