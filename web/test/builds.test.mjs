// One build at a time: the service worker keeps a build only whole and only as the
// build made it, a page never runs with the files of two builds, a deploy is played
// on the next visit whatever the host's cache headers, and the page lets in nothing
// but its own files.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { appendFile, cp, mkdtemp, readdir, rm } from 'node:fs/promises';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { launch_browser } from './support/driver.mjs';
import {
  frames, kWaitMs, open_page_in, start_game, wait_for_frames, wait_for_state,
} from './support/page.mjs';
import { start_server } from './support/server.mjs';

const run = promisify(execFile);
const kStampSite = fileURLToPath(new URL('../stamp_site.cjs', import.meta.url));
const kSiteDir = process.env.BROMBEL_SITE_DIR;
const kUnstampedDir = process.env.BROMBEL_UNSTAMPED_DIR;
if (!kSiteDir || !kUnstampedDir) {
  throw new Error('BROMBEL_SITE_DIR and BROMBEL_UNSTAMPED_DIR name no built page (make web-test)');
}

let browser;
let scratch;

before(async () => {
  browser = await launch_browser();
  scratch = await mkdtemp(join(tmpdir(), 'brombel-builds-'));
});

after(async () => {
  await browser?.close();
  await rm(scratch, { recursive: true, force: true });
});

// A build of its own, made from the real one as a later commit would differ: its
// module says which it is (self.brombelTestBuild), and so does each part of the page's
// script (self.brombelTestParts, one entry a part), its wasm carries the tag in a
// custom section, and the site is stamped anew.
async function make_build(tag) {
  const dir = join(scratch, tag);
  await cp(kSiteDir, dir, { recursive: true });
  await appendFile(join(dir, 'brombel.js'), `\n;self.brombelTestBuild=${JSON.stringify(tag)};\n`);
  for (const part of (await readdir(dir)).filter((name) => /^page_\w+\.js$/.test(name))) {
    await appendFile(join(dir, part), `\n;(self.brombelTestParts=self.brombelTestParts||[])` +
                                      `.push(${JSON.stringify(tag)});\n`);
  }
  const name = Buffer.from('build');
  const payload = Buffer.concat([Buffer.from([name.length]), name, Buffer.from(tag)]);
  await appendFile(join(dir, 'brombel.wasm'), Buffer.concat([Buffer.from([0, payload.length]),
                                                             payload]));
  const { stdout } = await run('node', [kStampSite, dir, join(kUnstampedDir, 'index.html'),
                                        join(kUnstampedDir, 'service-worker.js')]);
  return { dir, build: stdout.trim(), tag };
}

// Which build the page is, and which builds its module and its script's parts are:
// never two.
async function builds_in(page) {
  return page.evaluate(() => ({
    page: document.documentElement.getAttribute('data-build'),
    module: self.brombelTestBuild,
    parts: self.brombelTestParts,
    part_count: document.querySelectorAll('script[src^="page_"]').length,
  }));
}

async function assert_plays_whole(page, expected) {
  await start_game(page);
  await wait_for_frames(page, (await frames(page)) + 20);
  const builds = await builds_in(page);
  assert.ok(builds.part_count > 0);
  assert.deepEqual(builds, { page: expected.build, module: expected.tag,
                             parts: Array(builds.part_count).fill(expected.tag),
                             part_count: builds.part_count });
}

// Waits for the page's worker to be in control.
async function wait_for_worker(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                             null, { timeout: kWaitMs });
}

// Asks for the worker's script again, as a visit does, and says how that worker's
// install ended: 'activated', 'redundant' (it would not keep the files), or 'no new
// worker' (the script was the one in place, or no script at all).
async function outcome_of_next_install(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.register('service-worker.js');
    let worker = registration.installing ?? registration.waiting;
    if (!worker) {
      await registration.update().catch(() => {});
      worker = registration.installing ?? registration.waiting;
    }
    if (!worker) return 'no new worker';
    while (worker.state !== 'activated' && worker.state !== 'redundant') {
      await new Promise((resolve) => worker.addEventListener('statechange', resolve,
                                                             { once: true }));
    }
    return worker.state;
  });
}

async function kept_caches(page) {
  return page.evaluate(async () => {
    const kept = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      kept[name] = [];
      for (const key of await cache.keys()) {
        const response = await cache.match(key);
        kept[name].push(`${new URL(key.url).pathname} ${response.headers.get('content-type')}`);
      }
    }
    return kept;
  });
}

async function with_page(server, body) {
  const { page, errors } = await open_page_in(browser.context, `${server.origin}/`);
  try {
    await body(page, errors);
  } finally {
    await page.close();
    await server.close();
  }
}

// Puts `next` on the server where the page plays `current`: the visit that sees it
// plays `current` on, whole, until `next` is kept whole, and then the page says so;
// the visit after plays `next`, and the build it replaced is kept for pages still
// open, no other.
async function deploy(server, page, current, next) {
  server.serve([next.dir]);
  await page.reload();
  await assert_plays_whole(page, current);
  await page.waitForFunction(() => /A new version of Brombel is ready/.test(
      document.getElementById('warning').textContent), null, { timeout: kWaitMs });
  await page.reload();
  await assert_plays_whole(page, next);
  assert.deepEqual(Object.keys(await kept_caches(page)).sort(),
                   [`brombel-${next.build}`, `brombel-${current.build}`].sort(),
                   'the build before is kept for pages still open, no other');
}

describe('a deploy', () => {
  test('served with a host\'s usual headers, is played whole from the next visit on',
       async () => {
    const [old_build, new_build] = [await make_build('old'), await make_build('new')];
    const server = await start_server([old_build.dir], { caching: 'host' });
    await with_page(server, async (page, errors) => {
      await assert_plays_whole(page, old_build);
      await wait_for_worker(page);
      await deploy(server, page, old_build, new_build);
      assert.deepEqual(errors, []);
    });
  });

  // Of the two builds kept before the third, the newer is the one pages may still have
  // open.
  test('three in a row: each keeps only the build just before it', async () => {
    const builds = [await make_build('first'), await make_build('second'),
                    await make_build('third')];
    const server = await start_server([builds[0].dir], { caching: 'host' });
    await with_page(server, async (page, errors) => {
      await assert_plays_whole(page, builds[0]);
      await wait_for_worker(page);
      await deploy(server, page, builds[0], builds[1]);
      await deploy(server, page, builds[1], builds[2]);
      assert.deepEqual(errors, []);
    });
  });

  test('made while the tab is open is noticed at the game\'s end and played at Play again',
       async () => {
    const [old_build, new_build] = [await make_build('old'), await make_build('new')];
    const server = await start_server([old_build.dir], { caching: 'host' });
    await with_page(server, async (page, errors) => {
      await assert_plays_whole(page, old_build);
      await wait_for_worker(page);
      server.serve([new_build.dir]);
      // No reload: the game ends, and the page asks whether there is a new build.
      await page.keyboard.press('Escape');
      if (await page.getAttribute('body', 'data-state') !== 'over') {
        await page.keyboard.press('Escape');  // the first one freed the mouse
      }
      await wait_for_state(page, 'over');
      await page.waitForFunction(() => /A new version of Brombel is ready: Play again plays it/
          .test(document.getElementById('warning').textContent), null, { timeout: kWaitMs });
      const load = page.next_load();
      await page.click('#again');
      await load;
      await assert_plays_whole(page, new_build);
      assert.deepEqual(errors, []);
    });
  });

  test('whose wasm did not reach the server leaves the build before playing', async () => {
    const [old_build, new_build] = [await make_build('old'), await make_build('new')];
    const half = join(scratch, 'half');
    await cp(new_build.dir, half, { recursive: true });
    await cp(join(old_build.dir, 'brombel.wasm'), join(half, 'brombel.wasm'));
    const server = await start_server([old_build.dir]);
    await with_page(server, async (page, errors) => {
      await assert_plays_whole(page, old_build);
      await wait_for_worker(page);
      server.serve([half]);
      assert.equal(await outcome_of_next_install(page), 'redundant');
      for (let visit = 0; visit < 2; ++visit) {
        await page.reload();
        await assert_plays_whole(page, old_build);
      }
      assert.deepEqual(Object.keys(await kept_caches(page)), [`brombel-${old_build.build}`]);
      assert.deepEqual(errors, []);
    });
  });
});

describe('a captive portal', () => {
  test('answering "200 text/html" for everything: the kept build plays, and keeps its wasm',
       async () => {
    const server = await start_server([kSiteDir]);
    await with_page(server, async (page, errors) => {
      await wait_for_state(page, 'ready');
      await wait_for_worker(page);
      server.set_portal(true);
      await page.reload();
      await start_game(page);
      await wait_for_frames(page, (await frames(page)) + 20);
      // (The worker's own script is the portal's page too, so none may even start.)
      assert.notEqual(await outcome_of_next_install(page), 'activated');
      const kept = Object.values(await kept_caches(page)).flat();
      assert.ok(kept.includes('/brombel.wasm application/wasm'), kept.join('\n'));
      assert.ok(!kept.some((entry) => entry.endsWith('text/html') &&
                                      !entry.startsWith('/ ')), kept.join('\n'));
      assert.deepEqual(errors, []);
    });
  });

  test('answering for the wasm on the first visit: nothing is kept, the next visit plays',
       async () => {
    const server = await start_server([kSiteDir], { portal: ['brombel.wasm'] });
    await with_page(server, async (page) => {
      await wait_for_state(page, 'load-failed');
      assert.equal(await outcome_of_next_install(page), 'redundant');
      assert.deepEqual(await kept_caches(page), {});
      server.set_portal(false);
      await page.reload();
      await start_game(page);
      await wait_for_frames(page, (await frames(page)) + 20);
    });
  });
});

describe('the page lets in only its own', () => {
  test('a policy that takes its files and WebAssembly, and refuses anything injected',
       async () => {
    const server = await start_server([kSiteDir]);
    const { page, errors } = await open_page_in(browser.context, `${server.origin}/`, [() => {
      window.brombelViolations = [];
      document.addEventListener('securitypolicyviolation', (event) => {
        window.brombelViolations.push(`${event.violatedDirective} ${event.blockedURI}`);
      });
    }]);
    try {
      await start_game(page);
      await wait_for_frames(page, (await frames(page)) + 20);
      assert.deepEqual(await page.evaluate(() => window.brombelViolations), []);
      const injected = await page.evaluate(async () => {
        // Either the script runs and says so, or the refusal is reported.
        const settled = new Promise((resolve) => {
          document.addEventListener('securitypolicyviolation', resolve, { once: true });
          document.addEventListener('brombel-injected', resolve, { once: true });
        });
        const script = document.createElement('script');
        script.textContent = 'window.brombelInjected = true;' +
            "document.dispatchEvent(new Event('brombel-injected'));";
        document.body.appendChild(script);
        await settled;
        return { ran: window.brombelInjected === true, violations: window.brombelViolations };
      });
      assert.equal(injected.ran, false);
      assert.deepEqual(injected.violations.map((line) => line.split(' ')[0]),
                       ['script-src-elem']);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
      await server.close();
    }
  });
});

describe('the test server', () => {
  test('answers an address that does not decode with 400, and goes on serving', async () => {
    const server = await start_server([kSiteDir]);
    const status_of = (path) => new Promise((resolve, reject) => {
      request(`${server.origin}${path}`, (response) => {
        response.resume();
        resolve(response.statusCode);
      }).on('error', reject).end();
    });
    try {
      assert.equal(await status_of('/%zz'), 400);
      assert.equal(await status_of('/index.html'), 200);
    } finally {
      await server.close();
    }
  });
});
