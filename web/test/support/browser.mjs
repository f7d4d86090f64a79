// Debian's Chromium, found on PATH (or named by BROMBEL_CHROMIUM), driven by Playwright
// headless with a fresh profile. No browser is ever downloaded.
import { access, constants, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

const kFlags = [
  '--headless',
  '--disable-gpu',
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

export async function launch_browser() {
  const executable =
    process.env.BROMBEL_CHROMIUM ?? (await find_on_path(['chromium', 'chromium-browser']));
  if (executable === null) {
    throw new Error('no chromium on PATH: scripts/install-deps.sh web-test installs it');
  }
  const profile = await mkdtemp(join(tmpdir(), 'brombel-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: executable,
    headless: true,
    args: kFlags,
    viewport: { width: 800, height: 600 },
  });
  return {
    context,
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}
