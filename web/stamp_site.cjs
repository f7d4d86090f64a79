// Gives a built site its build: a name made from every file's bytes, written into
// the page (which asks for brombel.js and brombel.wasm under it, so that no cache
// between here and the player can hand over last week's module with this week's
// page) and into the service worker (which keeps a set of files only when each is
// byte for byte the one listed here). The page also gets its Content-Security-Policy,
// which names its inline scripts and style by their hashes; its script's parts are
// files of the site, and the policy's 'self'.
//
//   node web/stamp_site.cjs SITE PAGE WORKER
//
// PAGE and WORKER are index.html and service-worker.js as make_small left them; the
// stamped ones go into SITE beside the files they list. The build's name goes to
// standard output.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const kBuildMark = '@BROMBEL_BUILD@';
const kFilesMark = /(["'])@BROMBEL_FILES@\1/;  // a string to the minifier, a table here
const kPolicyMark = '@BROMBEL_POLICY@';
// What the service worker keeps besides the page itself and its script's parts.
const kKept = ['brombel.js', 'brombel.wasm', 'brombel.webmanifest', 'icon-192.png',
               'icon-512.png'];
// The parts of the page's script, as its <script src=NAME?v=...> tags name them.
const kPartTag = /<script src="([\w.-]+)\?v=@BROMBEL_BUILD@"><\/script>/g;

function sha256(bytes, encoding) {
  return crypto.createHash('sha256').update(bytes).digest(encoding);
}

function replaced(text, mark, by) {
  const every = typeof mark === 'string' ? text.split(mark) : text.split(new RegExp(mark.source));
  if (every.length < 2) throw new Error(`no ${mark} to fill in`);
  return typeof mark === 'string' ? every.join(by) : text.replace(mark, () => by);
}

// Only the page's own files, WebAssembly compiled from them, and the inline scripts
// and style sheets it carries.
function policy(page) {
  const inline = (tag) => {
    const found = [...page.matchAll(new RegExp(`<${tag}>([\\s\\S]*?)</${tag}>`, 'g'))];
    if (found.length === 0) throw new Error(`the page has no inline <${tag}>`);
    return found.map((piece) => `'sha256-${sha256(piece[1], 'base64')}'`).join(' ');
  };
  return [
    "default-src 'self'",
    `script-src 'self' 'wasm-unsafe-eval' ${inline('script')}`,
    `style-src 'self' ${inline('style')}`,
    "object-src 'none'",
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');
}

function main() {
  const [site, page_in, worker_in] = process.argv.slice(2);
  if (!worker_in) throw new Error('usage: stamp_site.cjs SITE PAGE WORKER');
  const page_text = fs.readFileSync(page_in, 'utf8');
  const worker_text = fs.readFileSync(worker_in, 'utf8');
  const parts = [...page_text.matchAll(kPartTag)].map((tag) => tag[1]);
  if (parts.length === 0) throw new Error(`${page_in} names no part of its script`);
  const kept = Object.fromEntries(
      [...kKept, ...parts].map((name) => [name, fs.readFileSync(path.join(site, name))]));

  const whole = crypto.createHash('sha256');
  for (const bytes of [page_text, worker_text, ...Object.values(kept)]) {
    whole.update(sha256(bytes));
  }
  const build = whole.digest('hex').slice(0, 16);

  // The policy's hash covers the inline script as it will be served, name and all.
  let page = replaced(page_text, kBuildMark, build);
  page = replaced(page, kPolicyMark, policy(page));
  const digests = { 'index.html': sha256(page, 'base64') };
  for (const [name, bytes] of Object.entries(kept)) digests[name] = sha256(bytes, 'base64');
  let worker = replaced(worker_text, kBuildMark, build);
  worker = replaced(worker, kFilesMark, JSON.stringify(digests));

  fs.writeFileSync(path.join(site, 'index.html'), page);
  fs.writeFileSync(path.join(site, 'service-worker.js'), worker);
  process.stdout.write(build + '\n');
}

try {
  main();
} catch (error) {
  console.error(`stamp_site: ${error.message}`);
  process.exit(1);
}
