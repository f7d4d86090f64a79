// The browser the tests drive, chosen by BROMBEL_BROWSER: Debian's Chromium through
// Playwright (the default), or Debian's Firefox ESR through puppeteer-core over WebDriver
// BiDi. Either way with a fresh profile and nothing ever downloaded. The tests see one
// small page, the same for both: what they read runs in the page, and only input,
// navigation and the page's own reports go through the library.
import { access, constants, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';

export const kBrowser = process.env.BROMBEL_BROWSER ?? 'chromium';
if (!['chromium', 'firefox'].includes(kBrowser)) {
  throw new Error(`BROMBEL_BROWSER is "${kBrowser}": chromium or firefox`);
}
export const kFirefox = kBrowser === 'firefox';

// Where the two browsers differ by their own rules, each as that browser has it.
export const kRules = {
  // An Esc in full screen: Chromium hands it to the page that asked for it (Keyboard
  // Lock); Firefox has no Keyboard Lock and keeps it, to leave full screen.
  esc_leaves_full_screen: { chromium: false, firefox: true }[kBrowser],
  // A window on an X server without a window manager: Chromium's has the keyboard
  // once mapped, Firefox's once clicked.
  window_focused_by_click: { chromium: false, firefox: true }[kBrowser],
};

// A phone's screen, in CSS pixels; a laptop's page otherwise; a window's size when the
// browser has one on an X server.
const kPhone = { width: 390, height: 844 };
const kLaptop = { width: 800, height: 600 };
const kWindow = { width: 900, height: 760 };

// Chromium without the background traffic a closed network refuses (the benchmarks
// start it with these too).
export const kChromiumFlags = [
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

async function executable(variable, names) {
  const found = process.env[variable] ?? (await find_on_path(names));
  if (found === null) {
    throw new Error(`no ${names[0]} on PATH: scripts/install-deps.sh web-test installs it`);
  }
  return found;
}

// What both pages answer from inside the page, by CSS selector.
const kInPage = {
  text: (s) => document.querySelector(s)?.textContent ?? null,
  inner_text: (s) => document.querySelector(s)?.innerText ?? null,
  attribute: ([s, name]) => document.querySelector(s)?.getAttribute(name) ?? null,
  // Shown: a box of some size and not hidden by style.
  visible: (s) => {
    const element = document.querySelector(s);
    if (!element) return false;
    const box = element.getBoundingClientRect();
    return box.width > 0 && box.height > 0 && getComputedStyle(element).visibility !== 'hidden';
  },
  box: (s) => {
    const element = document.querySelector(s);
    if (!element) return null;
    const box = element.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) return null;
    return { x: box.x, y: box.y, width: box.width, height: box.height };
  },
  // The accessible name the page gives (aria-labelledby, aria-label, then the text).
  given_name: (element) => {
    const by = element.getAttribute('aria-labelledby');
    if (by) return by.split(/\s+/).map((id) => document.getElementById(id)?.textContent ?? '')
        .join(' ');
    return element.getAttribute('aria-label') ?? element.textContent;
  },
};

class Page {
  constructor() {
    this.errors = [];
    this.console_lines = [];
  }

  evaluate(fn, arg) { return this.raw.evaluate(fn, arg); }
  textContent(selector) { return this.evaluate(kInPage.text, selector); }
  innerText(selector) { return this.evaluate(kInPage.inner_text, selector); }
  getAttribute(selector, name) { return this.evaluate(kInPage.attribute, [selector, name]); }
  isVisible(selector) { return this.evaluate(kInPage.visible, selector); }
  // The element's box in CSS pixels from the page's corner, or null when it is not shown.
  box(selector) { return this.evaluate(kInPage.box, selector); }

  async click(selector) {
    const box = await this.box(selector);
    if (box === null) throw new Error(`${selector} is not shown, so cannot be clicked`);
    await this.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await this.mouse.down();
    await this.mouse.up();
  }

  async tap(selector) {
    const box = await this.box(selector);
    if (box === null) throw new Error(`${selector} is not shown, so cannot be tapped`);
    const point = [box.x + box.width / 2, box.y + box.height / 2, 0];
    await this.touch('touchStart', [point]);
    await this.touch('touchEnd', []);
  }

  // The next load of the page, however it comes (a reload key, a link).
  next_load() { return new Promise((resolve) => this.raw.once('load', resolve)); }
  close() { return this.raw.close(); }
}

// Playwright's page, whose input goes through Chromium's DevTools protocol.
class ChromiumPage extends Page {
  static async open(context, page) {
    const self = new ChromiumPage();
    self.raw = page;
    self.mouse = page.mouse;
    self.keyboard = page.keyboard;
    page.on('pageerror', (error) => self.errors.push(error.message));
    page.on('console', (message) => self.console_lines.push(message.text()));
    self.cdp = await context.newCDPSession(page);
    return self;
  }

  addInitScript(fn) { return this.raw.addInitScript(fn); }
  goto(url) { return this.raw.goto(url); }
  reload() { return this.raw.reload(); }
  waitForFunction(fn, arg, options = {}) { return this.raw.waitForFunction(fn, arg, options); }
  setViewportSize(size) { return this.raw.setViewportSize(size); }
  viewportSize() { return this.raw.viewportSize(); }

  // Touches as the touch screen gives them: every finger down after the event, each
  // [x, y, id] in CSS pixels from the page's corner.
  touch(type, points) {
    return this.cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([x, y, id]) => ({ x, y, id })),
    });
  }

  visible_by_role(role, name) { return this.raw.getByRole(role, { name }).isVisible(); }
  text_by_role(role) { return this.raw.getByRole(role).first().textContent(); }

  // The web app manifest as the browser reads it: its text and the browser's complaints.
  async app_manifest() {
    const { data, errors } = await this.cdp.send('Page.getAppManifest');
    return { data, errors: errors.map((e) => e.message) };
  }
}

// ARIA's roles by the names Firefox's accessibility tree gives them (ARIA 1.3's
// "image" for "img").
const kFirefoxRoles = { img: 'image' };

// Puppeteer's mouse, moved as Playwright's is (`steps` moves along the line, the last
// at the point), in whole CSS pixels. While the page holds the pointer lock, Firefox
// counts each motion from the middle of the window, where it has the system put the
// cursor back after every motion; over BiDi no cursor goes back, so each step is sent
// as the middle and then the middle and the step (Firefox takes a motion to the middle
// as that return, and counts nothing for it).
class FirefoxMouse {
  constructor(page) {
    this.page = page;
    this.at = { x: 0, y: 0 };  // where the test has put the mouse
  }

  async move(x, y, { steps = 1 } = {}) {
    const middle = await this.page.evaluate(() => (document.pointerLockElement === null ? null
        : { x: Math.floor(innerWidth / 2), y: Math.floor(innerHeight / 2) }));
    const mouse = this.page.raw.mouse;
    const from = this.at;
    for (let step = 1; step <= steps; ++step) {
      const to = { x: Math.round(from.x + (x - from.x) * step / steps),
                   y: Math.round(from.y + (y - from.y) * step / steps) };
      if (middle === null) {
        await mouse.move(to.x, to.y);
      } else if (to.x !== this.at.x || to.y !== this.at.y) {
        await mouse.move(middle.x, middle.y);
        await mouse.move(middle.x + to.x - this.at.x, middle.y + to.y - this.at.y);
      }
      this.at = to;
    }
  }

  down() { return this.page.raw.mouse.down(); }
  up() { return this.page.raw.mouse.up(); }
}

// Puppeteer's page over WebDriver BiDi.
class FirefoxPage extends Page {
  static async open(page, { touch }) {
    const self = new FirefoxPage();
    self.raw = page;
    self.mouse = new FirefoxMouse(self);
    self.fingers = new Map();
    page.on('pageerror', (error) => self.errors.push(error.message));
    page.on('console', (message) => self.console_lines.push(message.text()));
    if (touch) await page.setViewport({ ...kPhone, hasTouch: true, isMobile: true });
    // Playwright's chords ('Control+a', 'Shift+A'): the modifiers held around the key.
    self.keyboard = {
      press: async (chord) => {
        const keys = chord.length > 1 ? chord.split('+') : [chord];
        const key = keys.pop();
        for (const modifier of keys) await page.keyboard.down(modifier);
        await page.keyboard.press(key);
        for (const modifier of keys.reverse()) await page.keyboard.up(modifier);
      },
      down: (key) => page.keyboard.down(key),
      up: (key) => page.keyboard.up(key),
    };
    return self;
  }

  addInitScript(fn) { return this.raw.evaluateOnNewDocument(fn); }
  goto(url) { return this.raw.goto(url); }
  reload() { return this.raw.reload(); }
  waitForFunction(fn, arg, { timeout, polling } = {}) {
    return this.raw.waitForFunction(fn, { timeout, polling: polling ?? 'raf' }, arg);
  }
  setViewportSize(size) { return this.raw.setViewport(size); }
  viewportSize() {
    const { width, height } = this.raw.viewport();
    return { width, height };
  }

  // Each finger is one of puppeteer's touches: a new id starts one, a changed place
  // moves it, an id no longer listed lifts it.
  async touch(type, points) {
    const listed = new Set(points.map(([, , id]) => id));
    for (const [id, finger] of this.fingers) {
      if (listed.has(id)) continue;
      await finger.handle.end();
      this.fingers.delete(id);
    }
    for (const [x, y, id] of points) {
      const [px, py] = [Math.round(x), Math.round(y)];
      const finger = this.fingers.get(id);
      if (!finger) {
        this.fingers.set(id, { handle: await this.raw.touchscreen.touchStart(px, py), px, py });
      } else if (finger.px !== px || finger.py !== py) {
        await finger.handle.move(px, py);
        Object.assign(finger, { px, py });
      }
    }
  }

  // Found by role in Firefox's own accessibility tree, then checked by name there.
  async visible_by_role(aria_role, name) {
    const role = kFirefoxRoles[aria_role] ?? aria_role;
    for (const element of await this.raw.$$(`aria/[role="${role}"]`)) {
      const given = await element.evaluate(kInPage.given_name);
      if (!name.test(given)) continue;
      const named = await this.raw.$(`aria/${given}[role="${role}"]`);
      if (named === null || !(await named.evaluate((a, b) => a === b, element))) continue;
      return element.evaluate((e) => {
        const box = e.getBoundingClientRect();
        return box.width > 0 && box.height > 0 && getComputedStyle(e).visibility !== 'hidden';
      });
    }
    return false;
  }

  async text_by_role(aria_role) {
    const role = kFirefoxRoles[aria_role] ?? aria_role;
    const [first] = await this.raw.$$(`aria/[role="${role}"]`);
    return first ? first.evaluate((e) => e.textContent) : null;
  }

  // Firefox reads a manifest only to install an app; here it is fetched as the page
  // links it and checked as a browser reads it: JSON with the members it needs.
  async app_manifest() {
    return this.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const response = await fetch(link.href);
      const data = await response.text();
      const errors = [];
      if (!response.ok) errors.push(`${link.href}: ${response.status}`);
      try {
        const manifest = JSON.parse(data);
        for (const member of ['name', 'start_url', 'display', 'icons']) {
          if (!(member in manifest)) errors.push(`no ${member}`);
        }
        for (const icon of manifest.icons ?? []) {
          if (!/^\d+x\d+$/.test(icon.sizes ?? '')) errors.push(`icon ${icon.src}: no sizes`);
          if (icon.type !== 'image/png') errors.push(`icon ${icon.src}: not a PNG`);
          const answer = await fetch(new URL(icon.src, link.href));
          if (!answer.ok) errors.push(`icon ${icon.src}: ${answer.status}`);
        }
      } catch (error) {
        errors.push(error.message);
      }
      return { data, errors };
    });
  }
}

// Options: `display` (an X display such as ":5") runs the browser with a window there,
// for input that comes through the X server; `touch` makes it a phone's browser (a
// touch screen, a page 390 x 844 wide); `viewport` the page's size otherwise; `script:
// false` switches JavaScript off, as a player can. Its `context` opens pages; `profile`
// is its profile folder, which its processes' command lines name.
export async function launch_browser({ display = null, touch = false, viewport = null,
                                       script = true } = {}) {
  const headful = display !== null;
  const size = headful ? null : (viewport ?? (touch ? kPhone : kLaptop));
  const env = headful ? { ...process.env, DISPLAY: display } : process.env;
  const profile = await mkdtemp(join(tmpdir(), `brombel-${kBrowser}-`));
  const remove_profile = () => rm(profile, { recursive: true, force: true });
  if (kFirefox) {
    const { default: puppeteer } = await import('puppeteer-core');
    const browser = await puppeteer.launch({
      browser: 'firefox',
      protocol: 'webDriverBiDi',
      executablePath: await executable('BROMBEL_FIREFOX', ['firefox-esr', 'firefox']),
      headless: !headful,
      userDataDir: profile,
      env,
      args: headful ? [`--width=${kWindow.width}`, `--height=${kWindow.height}`] : [],
      defaultViewport: size,
      extraPrefsFirefox: {
        // A phone's: the primary pointer a coarse one (a finger), touch events on.
        ...(touch ? { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1,
                      'dom.w3c_touch_events.enabled': 1 } : {}),
        ...(script ? {} : { 'javascript.enabled': false }),
      },
    });
    return {
      profile,
      context: {
        new_page: async () => FirefoxPage.open(await browser.newPage(), { touch }),
        first_page: async () => FirefoxPage.open((await browser.pages())[0] ??
                                                 (await browser.newPage()), { touch }),
      },
      close: async () => {
        await browser.close();
        await remove_profile();
      },
    };
  }
  const { chromium } = await import('playwright-core');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: await executable('BROMBEL_CHROMIUM', ['chromium', 'chromium-browser']),
    headless: !headful,
    args: headful ? [...kChromiumFlags, '--window-position=0,0',
                     `--window-size=${kWindow.width},${kWindow.height}`]
                  : ['--headless', ...kChromiumFlags],
    env,
    viewport: size,
    hasTouch: touch,
    isMobile: touch,
    javaScriptEnabled: script,
  });
  return {
    profile,
    context: {
      new_page: async () => ChromiumPage.open(context, await context.newPage()),
      first_page: async () => ChromiumPage.open(context, context.pages()[0] ??
                                                         (await context.newPage())),
    },
    close: async () => {
      await context.close();
      await remove_profile();
    },
  };
}
