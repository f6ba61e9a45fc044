// Runs the benchmark page in headless Chromium and the native engine
// benchmark for the same settings, and prints milliseconds per frame and
// their ratio (browser / native). Usage:
//   node bench_page.mjs BENCH_PAGE.html NATIVE_BENCH
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, '../engines/package.json'));
const puppeteer = require('puppeteer-core');
const [benchPage, nativeBench] = process.argv.slice(2, 4).map((path) => resolve(path));

// The native benchmark's names for the page's cases: the process's time, the
// sources the native engine makes ahead on a second core included.
const nativeNames = {
  defaults: 'AdvanceFrame/defaults_64x64/process_time',
  'heaviest-256': 'AdvanceFrame/heaviest_256x256/process_time',
};
const native = JSON.parse(execFileSync(nativeBench, [
  '--benchmark_filter=^AdvanceFrame/(defaults_64x64|heaviest_256x256)/process_time$',
  '--benchmark_format=json', '--benchmark_min_time=1'], { maxBuffer: 1 << 24 }).toString());
const nativeMs = {};
for (const run of native.benchmarks) {
  const unit = { ns: 1e-6, us: 1e-3, ms: 1 }[run.time_unit];
  nativeMs[run.name] = run.cpu_time * unit;
}

const profile = mkdtempSync(join(tmpdir(), 'torvelin-bench-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', `--user-data-dir=${profile}`],
});
try {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(benchPage).href);
  await page.waitForSelector('body[data-results]', { timeout: 120000 });
  const results = JSON.parse(await page.$eval('body', (body) => body.dataset.results));
  console.log('settings        browser engine  browser frame  native engine  ratio (engine)');
  for (const [name, times] of Object.entries(results)) {
    const reference = nativeMs[nativeNames[name]];
    console.log(`${name.padEnd(15)} ${times.engineMs.toFixed(3).padStart(11)} ms` +
      ` ${times.frameMs.toFixed(3).padStart(11)} ms ${reference.toFixed(3).padStart(11)} ms` +
      ` ${(times.engineMs / reference).toFixed(2).padStart(10)}`);
  }
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
