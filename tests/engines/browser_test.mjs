// Loads every case that make_exports.sh wrote into Phaser 3 (WebGL and
// canvas) and PixiJS 8 in headless Chromium and checks what each engine
// parsed and drew against the reference frames; draws trimmed frames over
// untrimmed ones; draws sheets made to tile three times side by side in
// PixiJS and checks their joins; runs every snippet of docs/snippets/ as
// written on the README's exports, and the PixiJS packing snippet of
// docs/game-engines.md on its command's files. Usage: node browser_test.mjs EXPORTS_DIR
// Exits 1 on any failure, including a browser or engine that cannot start.
import { createServer } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
const exportsDir = process.argv[2];
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

// The engines' own builds, the page and the exports, from 127.0.0.1 only.
const snippets = join(here, '../../docs/snippets');
const roots = {
  '/phaser.js': join(here, 'node_modules/phaser/dist/phaser.min.js'),
  '/pixi.js': join(here, 'node_modules/pixi.js/dist/pixi.min.js'),
  '/page.html': join(here, 'page.html'),
  '/checks.js': join(here, 'checks.js'),
  '/snippet_checks.js': join(here, 'snippet_checks.js'),
};
// The ```js block of a section of docs/game-engines.md, as a module the
// snippets' page imports from /docs/NAME.js.
function docBlock(heading) {
  const page = readFileSync(join(here, '../../docs/game-engines.md'), 'utf8');
  const section = page.split(/^## /m).find((s) => s.startsWith(`${heading}\n`)) || '';
  const block = /^```js\n([\s\S]*?)^```$/m.exec(section);
  return block ? block[1] : undefined;
}
const docBlocks = { '/docs/pixi-packed.js': docBlock('Packing several effects') };
const types = { '.js': 'text/javascript', '.html': 'text/html', '.json': 'application/json',
  '.png': 'image/png', '.txt': 'text/plain', '.loops': 'text/plain', '.gif': 'image/gif' };

function serve(request, response) {
  const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  let file = roots[path];
  // The snippets' page, served from the folder whose files they load.
  if (!file && path.startsWith('/exports/') && path.endsWith('/snippet.html')) {
    file = join(here, 'snippet.html');
  } else if (!file && path.startsWith('/snippets/')) {
    file = normalize(join(snippets, path.slice('/snippets/'.length)));
    if (!file.startsWith(normalize(snippets))) file = undefined;
  } else if (!file && path.startsWith('/exports/')) {
    file = normalize(join(exportsDir, path.slice('/exports/'.length)));
    if (!file.startsWith(normalize(exportsDir))) file = undefined;
  }
  try {
    const block = docBlocks[path];
    if (block !== undefined) file = path;
    const body = block !== undefined ? block : readFileSync(file);
    response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
}

let failures = 0;
let passes = 0;

// Counts one check and prints its outcome, with its first errors.
function report(label, result) {
  if (result.errors.length === 0) {
    passes += 1;
    console.log(`ok: ${label}: ${result.summary}`);
  } else {
    failures += 1;
    console.log(`FAIL: ${label}: ${result.summary}`);
    for (const e of result.errors.slice(0, 10)) console.log(`    ${e}`);
  }
}
const server = createServer(serve);
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;
const profile = mkdtempSync(join(tmpdir(), 'torvelin-chromium-'));
let browser;
try {
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--enable-unsafe-swiftshader', `--user-data-dir=${profile}`],
  });
} catch (error) {
  console.log(`FAIL: Chromium (${chromium}) cannot start: ${error.message}`);
  process.exit(1);
}
try {
  const page = await browser.newPage();
  page.on('console', (message) => console.log(`  [page] ${message.text()}`));
  page.on('pageerror', (error) => console.log(`  [page error] ${error.message}`));
  await page.goto(`${base}/page.html`);
  await page.waitForFunction('window.checksReady === true', { timeout: 20000 });
  const cases = readFileSync(join(exportsDir, 'cases.txt'), 'utf8').trim().split('\n')
    .map((line) => line.split(' '))
    .map(([name, transparent, frames, kind, tiles]) => ({ name, transparent: transparent === '1',
      frames: Number(frames), kind, tiles: tiles === 'tiles' }));
  // Sheets go to every loader; a sequence's metadata to Phaser's multiatlas.
  const runs = [];
  for (const engine of ['phaserAtlas', 'phaserAtlasCanvas', 'phaserAseprite', 'pixi']) {
    for (const c of cases.filter((x) => x.kind === 'sheet')) runs.push([engine, c]);
  }
  for (const c of cases.filter((x) => x.kind === 'frames')) runs.push(['phaserMultiatlas', c]);
  // Three copies side by side of a sheet made to tile, joins checked.
  for (const c of cases.filter((x) => x.tiles)) {
    c.report = readFileSync(join(exportsDir, c.name, 'report.txt'), 'utf8');
    runs.push(['pixiTiled', c]);
  }
  // The README's exports over a sky blue, as a level shows them: each
  // transparent pixel must let exactly its share of the sky through.
  const sky = [135, 206, 235];
  for (const line of readFileSync(join(exportsDir, 'snippets.txt'), 'utf8').trim().split('\n')) {
    const name = line.split(' ')[0];
    const c = { name, file: 'fire', transparent: true, background: sky,
      frames: readdirSync(join(exportsDir, name, 'ref')).length };
    if (existsSync(join(exportsDir, name, 'fire.png'))) {
      for (const engine of ['phaserAtlas', 'phaserAtlasCanvas', 'phaserAseprite', 'pixi']) {
        runs.push([engine, c]);
      }
    } else {
      runs.push(['phaserMultiatlas', c], ['phaserMultiatlasCanvas', c]);
    }
  }
  for (const engine of ['phaserTrimPair', 'phaserTrimPairCanvas', 'pixiTrimPair']) {
    runs.push([engine, { name: 'trim_pair' }]);
  }
  for (const engine of ['phaserVariants', 'phaserVariantsCanvas', 'pixiVariants']) {
    runs.push([engine, { name: 'variants' }]);
  }
  for (const engine of ['phaserPacked', 'phaserPackedCanvas', 'pixiPacked']) {
    runs.push([engine, { name: 'packed' }]);
  }
  for (const [engine, c] of runs) {
    const result = await page.evaluate(
      (engineName, testCase) => window.runCheck(engineName, testCase), engine, c);
    report(`${engine} ${c.name}${c.background ? ` over ${c.background}` : ''}`, result);
  }
  // Chromium's own GIF decoder: how often each GIF repeats.
  for (const [name, expected] of [['loop', Infinity], ['once', 0]]) {
    const gif = await page.evaluate(async (url) => {
      const decoder = new ImageDecoder({ data: await (await fetch(url)).arrayBuffer(),
        type: 'image/gif' });
      await decoder.tracks.ready;
      await decoder.completed;
      const track = decoder.tracks.selectedTrack;
      return { repetitions: String(track.repetitionCount), frames: track.frameCount };
    }, `/exports/gif/${name}.gif`);
    const label = `chromium gif ${name}.gif: ${gif.frames} frames, repetition count ${gif.repetitions}`;
    if (gif.repetitions === String(expected) && gif.frames > 1) {
      passes += 1;
      console.log(`ok: ${label}`);
    } else {
      failures += 1;
      console.log(`FAIL: ${label}, expected ${expected}`);
    }
  }

  // Each snippet on a fresh page in its export's folder.
  const snippetCases = readFileSync(join(exportsDir, 'snippets.txt'), 'utf8').trim().split('\n')
    .map((line) => line.split(' '));
  for (const [folder, ...names] of snippetCases) {
    for (const name of names.filter((n) => n !== 'godot')) {
      const snippetPage = await browser.newPage();
      snippetPage.on('console', (message) => console.log(`  [page] ${message.text()}`));
      snippetPage.on('pageerror', (error) => console.log(`  [page error] ${error.message}`));
      await snippetPage.goto(`${base}/exports/${folder}/snippet.html`);
      await snippetPage.waitForFunction('window.snippetChecksReady === true', { timeout: 20000 });
      const result = await snippetPage.evaluate((n) => window.runSnippet(n), name);
      report(`snippet ${name}.js on ${folder}`, result);
      await snippetPage.close();
    }
  }
  // The docs' PixiJS snippet for a packed atlas, on the docs' command's files.
  if (docBlocks['/docs/pixi-packed.js'] === undefined) {
    report('docs/game-engines.md PixiJS packing snippet', { summary: 'missing',
      errors: ['no ```js block under "## Packing several effects"'] });
  }
  for (const folder of ['packed_docs', 'packed_rates']) {
    const snippetPage = await browser.newPage();
    snippetPage.on('console', (message) => console.log(`  [page] ${message.text()}`));
    snippetPage.on('pageerror', (error) => console.log(`  [page error] ${error.message}`));
    await snippetPage.goto(`${base}/exports/${folder}/snippet.html`);
    await snippetPage.waitForFunction('window.snippetChecksReady === true', { timeout: 20000 });
    const result = await snippetPage.evaluate(() => window.runPackedSnippet());
    report(`docs' PixiJS packing snippet on ${folder}`, result);
    await snippetPage.close();
  }
} catch (error) {
  failures += 1;
  console.log(`FAIL: ${error.stack || error}`);
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures === 0 && passes > 0 ? 0 : 1);
