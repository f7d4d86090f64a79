// A static file server for the page, on 127.0.0.1 and a port the system picks. It
// serves from several folders as if they were one (the built site, then the tests'
// own files beside it), and notes every path asked for. `hidden` names files it
// answers 404 for, as a site that lacks them would. `caching: 'host'` answers as
// nginx and S3 do by default (an old Last-Modified, no Cache-Control), which leaves
// the browser to guess at freshness; otherwise nothing may be kept. `portal` names
// files it answers for with a captive portal's "200 text/html" sign-in page (true:
// every file). Both, and the folders served, can be changed while it runs, as a
// deploy or a network would change them.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.demo': 'text/plain; charset=utf-8',
};

async function regular_file(path) {
  try {
    return (await stat(path)).isFile();
  } catch {
    return false;
  }
}

export const kPortalPage = '<!doctype html><title>Sign in</title><p>Sign in to use this network.';
// A month before now, as a site deployed long ago would say.
const kLongAgo = new Date(Date.now() - 30 * 24 * 3600 * 1000).toUTCString();

export async function start_server(folders, { hidden = [], caching = 'none', portal = false } = {}) {
  // Whole paths without '..' in them, so that a file's path can be told to lie inside.
  let roots = folders.map((folder) => resolve(folder));
  const requested = [];
  const in_portal = (name) => portal === true || (Array.isArray(portal) && portal.includes(name));
  // Files whose answers wait for hold()'s release: a slow network, as long as a test needs.
  let held = { names: [], released: Promise.resolve() };
  const server = createServer(async (request, response) => {
    let url_path;
    try {
      url_path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      response.statusCode = 400;
      response.end('bad request: the address does not decode');
      return;
    }
    requested.push(url_path);
    const relative = normalize(url_path === '/' ? '/index.html' : url_path);
    if (held.names.includes(relative.slice(1))) await held.released;
    if (in_portal(relative.slice(1))) {
      response.setHeader('content-type', 'text/html; charset=utf-8');
      response.end(kPortalPage);
      return;
    }
    for (const root of roots) {
      const path = join(root, relative);
      if (hidden.includes(relative.slice(1))) break;
      if (path.startsWith(root + sep) && (await regular_file(path))) {
        response.setHeader('content-type', kTypes[extname(path)] ?? 'application/octet-stream');
        if (caching === 'host') {
          response.setHeader('last-modified', kLongAgo);
        } else {
          response.setHeader('cache-control', 'no-store');
        }
        response.end(await readFile(path));
        return;
      }
    }
    response.statusCode = 404;
    response.end('not found');
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    requested,
    serve: (new_folders) => { roots = new_folders.map((folder) => resolve(folder)); },
    set_portal: (value) => { portal = value; },
    hold: (names) => {
      let release;
      held = { names, released: new Promise((resolve) => { release = resolve; }) };
      return release;
    },
    // Stops listening and cuts every open connection: the network is gone.
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}
