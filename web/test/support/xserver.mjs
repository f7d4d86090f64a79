// An X server of the tests' own (Xvfb) and real input into it (xdotool, through the
// XTEST extension): the browser gets these as it gets a player's mouse and keys, so
// its own handling of them (Esc ending a pointer lock, F5 reloading) comes into play.
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

// Resolves once the server is ready: Xvfb writes its display number to -displayfd then.
export async function start_xserver() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten',
                              'tcp', '-noreset'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let errors = '';
  xvfb.stderr.on('data', (chunk) => { errors += chunk; });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    xvfb.once('error', reject);
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited (${code}): ${errors}`)));
  });
  const display = `:${number}`;
  return {
    display,
    // One xdotool command, e.g. xdotool('key', 'Escape'); done when the X server has it.
    xdotool: (...args) => run('xdotool', args, { env: { ...process.env, DISPLAY: display } }),
    close: () => new Promise((resolve) => {
      if (xvfb.exitCode !== null) {
        resolve();
        return;
      }
      xvfb.once('exit', resolve);
      xvfb.kill('SIGTERM');
    }),
  };
}

// Where an element's centre is on the X screen: the window's place, the browser's
// bars above the page, then the element's place in the page.
export async function screen_point(page, selector) {
  return page.evaluate((s) => {
    const box = document.querySelector(s).getBoundingClientRect();
    const left = window.screenX + (window.outerWidth - window.innerWidth) / 2;
    const top = window.screenY + window.outerHeight - window.innerHeight;
    return [Math.round(left + box.x + box.width / 2), Math.round(top + box.y + box.height / 2)];
  }, selector);
}
