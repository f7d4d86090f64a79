// The headless host: the same demo played without a browser, for comparison.
import { execFile } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);
// Run from the project's root, as a player runs it: the game finds rawfiler/ there.
const kProjectRoot = fileURLToPath(new URL('../../..', import.meta.url));

// Plays `demo_text` for `frame_count` frames and returns the --dump bytes.
export async function headless_dump(folder, name, demo_text, frame_count) {
  const binary = process.env.BROMBEL_NATIVE;
  if (!binary) throw new Error('BROMBEL_NATIVE names no headless brombel (make web-test does)');
  const demo_path = join(folder, `${name}.demo`);
  const dump_path = join(folder, `${name}.dump`);
  await writeFile(demo_path, demo_text);
  await run(binary, [
    '--headless', '--play', demo_path, '--frames', String(frame_count), '--dump', dump_path,
  ], { cwd: kProjectRoot, timeout: 60000 });
  return new Uint8Array(await readFile(dump_path));
}
