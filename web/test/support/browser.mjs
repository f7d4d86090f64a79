// Debian's Chromium, found on PATH (or named by BROMBEL_CHROMIUM), driven by Playwright
// with a fresh profile. No browser is ever downloaded.
import { access, constants, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

const kFlags = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

async function find_on_path(names) {
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of names) {
      const candidate = join(folder, name);
      try {
        await access(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

// Options: `display` (an X display such as ":5") runs the browser with a window there,
// for input that comes through the X server; `touch` makes it a phone's browser (a
// touch screen, a page 390 x 844 wide); `viewport` the page's size otherwise.
export async function launch_browser({ display = null, touch = false, viewport = null } = {}) {
  const executable =
    process.env.BROMBEL_CHROMIUM ?? (await find_on_path(['chromium', 'chromium-browser']));
  if (executable === null) {
    throw new Error('no chromium on PATH: scripts/install-deps.sh web-test installs it');
  }
  const profile = await mkdtemp(join(tmpdir(), 'brombel-chromium-'));
  const headful = display !== null;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: executable,
    headless: !headful,
    args: headful ? [...kFlags, '--window-position=0,0', '--window-size=900,760']
                  : ['--headless', ...kFlags],
    env: headful ? { ...process.env, DISPLAY: display } : process.env,
    viewport: headful ? null : (viewport ?? (touch ? { width: 390, height: 844 }
                                                    : { width: 800, height: 600 })),
    hasTouch: touch,
    isMobile: touch,
  });
  return {
    context,
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}
