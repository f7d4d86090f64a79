// The memory of the processes that hold a browser's pages (Chromium's renderers,
// Firefox's content processes), as the kernel counts it: each process's peak resident
// size (VmHWM in /proc/PID/status), kept by the kernel however briefly the peak lasted
// and however busy the machine, which writing 5 to /proc/PID/clear_refs sets back to
// the present size. A browser's processes are the one whose command line names its
// profile folder and every process under it.
import { readdir, readFile, writeFile } from 'node:fs/promises';

async function read_or_null(path) {
  try {
    return await readFile(path, 'utf8');
  } catch {
    return null;  // the process has ended
  }
}

async function all_processes() {
  const found = [];
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const [cmdline, stat] = await Promise.all([read_or_null(`/proc/${name}/cmdline`),
                                               read_or_null(`/proc/${name}/stat`)]);
    if (cmdline === null || stat === null) continue;
    // The parent is the second field after the command's name, which is in parentheses.
    const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    // (Chromium writes its arguments over as one line, spaces between them.)
    found.push({ pid: Number(name), parent, line: cmdline.replace(/\0/g, ' ') });
  }
  return found;
}

// Chromium's renderers and Firefox's content processes for web pages.
function holds_pages({ line }) {
  return / --type=renderer /.test(line) || / -contentproc .*-isForBrowser /.test(line);
}

// The processes of the browser whose profile folder is `profile` that hold its pages.
export async function page_processes(profile) {
  const processes = await all_processes();
  const ours = new Set(processes.filter((p) => p.line.includes(profile)).map((p) => p.pid));
  for (let grew = true; grew;) {
    grew = false;
    for (const p of processes) {
      if (!ours.has(p.pid) && ours.has(p.parent)) {
        ours.add(p.pid);
        grew = true;
      }
    }
  }
  return processes.filter((p) => ours.has(p.pid) && holds_pages(p)).map((p) => p.pid);
}

// The largest peak resident size, in bytes, of the processes that hold the pages.
export async function peak_page_bytes(profile) {
  let peak = 0;
  for (const pid of await page_processes(profile)) {
    const kb = /^VmHWM:\s+(\d+) kB$/m.exec((await read_or_null(`/proc/${pid}/status`)) ?? '');
    if (kb) peak = Math.max(peak, Number(kb[1]) * 1024);
  }
  if (peak === 0) throw new Error(`no process of the browser in ${profile} holds a page`);
  return peak;
}

// From here on, each process's peak counts from its present size.
export async function forget_peaks(profile) {
  for (const pid of await page_processes(profile)) {
    await writeFile(`/proc/${pid}/clear_refs`, '5').catch(() => {});  // ended meanwhile
  }
}
