// The headless host: the same demo played without a browser, for comparison.
import { execFile } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);
// Run from the project's root, as a player runs it: the game finds rawfiler/ there.
const kProjectRoot = fileURLToPath(new URL('../../..', import.meta.url));

function native_binary() {
  const binary = process.env.BROMBEL_NATIVE;
  if (!binary) throw new Error('BROMBEL_NATIVE names no headless brombel (make web-test does)');
  return binary;
}

// Plays `demo_text` for `frame_count` frames (to its end when null), with `options`
// besides, and returns the --dump bytes.
export async function headless_dump(folder, name, demo_text, frame_count, options = []) {
  const demo_path = join(folder, `${name}.demo`);
  await writeFile(demo_path, demo_text);
  return played_dump(folder, name, demo_path, frame_count, options);
}

// Plays what --play takes (a demo file, a replay link or an address ending in one) and
// returns the --dump bytes.
export async function played_dump(folder, name, played, frame_count = null, options = []) {
  const dump_path = join(folder, `${name}.dump`);
  const frames = frame_count === null ? [] : ['--frames', String(frame_count)];
  await run(native_binary(), ['--headless', '--play', played, ...frames, ...options,
                              '--dump', dump_path],
      { cwd: kProjectRoot, timeout: 60000 });
  return new Uint8Array(await readFile(dump_path));
}

// What brombel --replay-link prints for the demo file at `path`: its #replay= fragment.
export async function replay_link(path) {
  const { stdout } = await run(native_binary(), ['--replay-link', path], { timeout: 60000 });
  return stdout.trimEnd();
}
