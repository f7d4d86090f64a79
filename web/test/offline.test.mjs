// The page as a site: it plays again without a network once loaded, it is an
// installable web app, and when it cannot start it says why.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { launch_browser } from './support/driver.mjs';
import {
  frames, open_page_in, start_game, wait_for_frames, wait_for_state,
} from './support/page.mjs';
import { start_server } from './support/server.mjs';

const run = promisify(execFile);
const kNodeModules = fileURLToPath(new URL('node_modules', import.meta.url));
const kSiteDir = process.env.BROMBEL_SITE_DIR;
if (!kSiteDir) throw new Error('BROMBEL_SITE_DIR names no built page (make web-test does)');

let browser;

before(async () => {
  browser = await launch_browser();
});

after(async () => {
  await browser?.close();
});

// Each test serves the site on a port of its own: a service worker belongs to its
// origin, and one test's must not answer another's.
async function with_site(options, body) {
  const server = await start_server([kSiteDir], options);
  const { page, errors, console_lines } = await open_page_in(browser.context,
                                                             `${server.origin}/`);
  try {
    await body({ page, errors, console_lines, server });
  } finally {
    await page.close();
    await server.close();
  }
}

describe('offline', () => {
  test('a reload with the network cut plays, from the copies the service worker kept',
       async () => {
    await with_site({}, async ({ page, errors, server }) => {
      await wait_for_state(page, 'ready');
      // Ready once the worker is active, which is after it has kept every file.
      const ready = await page.evaluate(() => Promise.race([
        navigator.serviceWorker.ready.then(() => true),
        new Promise((resolve) => setTimeout(() => resolve(false), 10000)),
      ]));
      assert.ok(ready, 'a service worker became active');
      await server.close();
      assert.equal(await page.evaluate(() => fetch('/anything').then(() => 'answered',
                                                                    () => 'no network')),
                   'no network');
      await page.reload();
      await start_game(page);
      await wait_for_frames(page, (await frames(page)) + 20);
      assert.deepEqual(errors, []);
    });
  });
});

describe('an installable web app', () => {
  test('the manifest reads without errors and its icons are valid PNGs of their size',
       async () => {
    await with_site({}, async ({ page }) => {
      await wait_for_state(page, 'ready');
      const manifest = await page.app_manifest();
      assert.deepEqual(manifest.errors, []);
      const data = JSON.parse(manifest.data);
      assert.equal(data.name, 'Brombel');
      assert.ok(data.icons.length > 0);
      for (const icon of data.icons) {
        const { stdout } = await run('pngcheck', ['-v', join(kSiteDir, icon.src)]);
        const [width, height] = icon.sizes.split('x');
        assert.match(stdout, new RegExp(`${width} x ${height} image`), stdout);
        assert.match(stdout, /No errors detected/, stdout);
      }
    });
  });
});

describe('accessible', () => {
  const kAxe = readFile(join(kNodeModules, 'axe-core', 'axe.min.js'), 'utf8');

  // Every rule axe-core has, at every impact.
  async function violations(page) {
    await page.evaluate(await kAxe);
    const result = await page.evaluate(() => axe.run(document, { resultTypes: ['violations'] }));
    return result.violations.map((v) => `${v.id} (${v.impact}): ` +
                                        v.nodes.map((node) => node.target.join(' ')).join(', '));
  }

  for (const touch of [false, true]) {
    test(`${touch ? 'on a phone' : 'with a mouse'}: no violation while playing or after`,
         async () => {
      const device = touch ? await launch_browser({ touch }) : browser;
      const server = await start_server([kSiteDir]);
      const page = await device.context.new_page();
      try {
        await page.goto(`${server.origin}/`);
        await wait_for_state(page, 'ready');
        assert.deepEqual(await violations(page), []);
        await page.keyboard.press('Escape');
        await wait_for_state(page, 'over');
        assert.deepEqual(await violations(page), []);
      } finally {
        await page.close();
        await server.close();
        if (touch) await device.close();
      }
    });
  }
});

describe('the page as the site serves it', () => {
  test('is HTML an HTML checker passes, warnings and all', async () => {
    // tidy exits 1 on warnings and 2 on errors, saying which on stderr.
    const { stderr } = await run('tidy', ['-quiet', '-errors', join(kSiteDir, 'index.html')]);
    assert.equal(stderr, '');
  });
});

describe('a page that cannot start says why', () => {
  for (const name of ['brombel.wasm', 'brombel.js']) {
    test(`without ${name}: the file and the server's answer`, async () => {
      await with_site({ hidden: [name] }, async ({ page }) => {
        await wait_for_state(page, 'load-failed');
        const message = await page.textContent('[role=status]');
        assert.match(message, new RegExp(`could not load ${name.replace('.', '\\.')}`));
        assert.match(message, /404 Not Found/);
        assert.ok(await page.isVisible('#message'));
      });
    });
  }

  test('without JavaScript: a message that fits the page, and no "Loading…"', async () => {
    const scriptless = await launch_browser({ script: false });
    const page = await scriptless.context.new_page();
    const server = await start_server([kSiteDir]);
    try {
      await page.goto(`${server.origin}/`);
      assert.match(await page.innerText('noscript p'), /it needs JavaScript/);
      assert.ok(await page.isVisible('noscript p'));
      const box = await page.box('noscript p');
      const viewport = page.viewportSize();
      assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width &&
                box.y + box.height <= viewport.height, JSON.stringify(box));
      assert.ok(!(await page.innerText('body')).includes('Loading'));
    } finally {
      await page.close();
      await server.close();
      await scriptless.close();
    }
  });
});
