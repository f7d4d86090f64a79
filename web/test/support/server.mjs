// A static file server for the page, on 127.0.0.1 and a port the system picks. It
// serves from several folders as if they were one (the built site, then the tests'
// own files beside it), and notes every path asked for. `hidden` names files it
// answers 404 for, as a site that lacks them would.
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

export async function start_server(folders, { hidden = [] } = {}) {
  // Whole paths without '..' in them, so that a file's path can be told to lie inside.
  const roots = folders.map((folder) => resolve(folder));
  const requested = [];
  const server = createServer(async (request, response) => {
    const url_path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    requested.push(url_path);
    const relative = normalize(url_path === '/' ? '/index.html' : url_path);
    for (const root of roots) {
      const path = join(root, relative);
      if (hidden.includes(relative.slice(1))) break;
      if (path.startsWith(root + sep) && (await regular_file(path))) {
        response.setHeader('content-type', kTypes[extname(path)] ?? 'application/octet-stream');
        response.setHeader('cache-control', 'no-store');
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
    // Stops listening and cuts every open connection: the network is gone.
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}
