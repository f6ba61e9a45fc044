// The page in headless Chromium, opened from disk as a user would: it loads
// with no console error and no request; the canvas animates at twice the
// field's size with crisp pixels; a setting changed through its control
// takes effect, and Undo and Redo take it back and make it again; a preset
// of the gallery, a preset file, a palette file and a dropped file load;
// each export downloads and equals the native renderer's files for the same
// settings, PNG frames as one zip; bad files give a clear message while the
// animation goes on; the layout fits from 360 to 2560 px; a copied
// link opens the same animation and export in a fresh page; a heavy export
// runs in the worker while the animation plays, and Cancel stops one;
// served over HTTP it works as well.
// Usage: node page_test.mjs PAGE.html NATIVE_RENDER [--screenshot FILE]
// Prints ok:/FAIL: lines and "N passed, N failed"; exits 1 on any failure.
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync,
  writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

// The engine tests' npm packages (tests/engines, `npm ci`): one lock for
// every browser test.
const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, '../engines/package.json'));
const puppeteer = require('puppeteer-core');

const [pagePath, nativeRender] = process.argv.slice(2, 4).map((path) => resolve(path));
const screenshotAt = process.argv.indexOf('--screenshot');
const screenshot = screenshotAt > 0 ? resolve(process.argv[screenshotAt + 1]) : null;
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const presets = join(here, '../../presets');

let passes = 0;
let failures = 0;
function check(label, ok, detail = '') {
  if (ok) {
    passes += 1;
    console.log(`ok: ${label}`);
  } else {
    failures += 1;
    console.log(`FAIL: ${label}${detail ? `\n    ${detail}` : ''}`);
  }
}
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
async function until(what, test, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

const work = mkdtempSync(join(tmpdir(), 'torvelin-page-'));
const downloads = join(work, 'downloads');
mkdirSync(downloads);
const profile = join(work, 'profile');
let browser;
try {
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${profile}`],
  });
  const page = await browser.newPage();
  await page.setViewport({ width: 1500, height: 1100 });
  const consoleErrors = [];
  const requests = [];
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text().slice(0, 300));
  });
  page.on('pageerror', (error) => consoleErrors.push(`page error: ${error.message}`));
  page.on('request', (request) => {
    const url = request.url();
    if (!/^(file|data|blob):/.test(url)) requests.push(url);
  });
  const cdp = await page.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

  // ---- loads from file:// with no console error and no request
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector('body[data-ready=true]', { timeout: 30000 });
  await sleep(500);
  check('loads from file:// with no console error', consoleErrors.length === 0,
    consoleErrors.join('\n    '));
  check('makes no network request', requests.length === 0, requests.join(' '));

  // ---- it says its version (the project's, CMakeLists.txt) and its commit
  {
    const version = readFileSync(join(here, '../../CMakeLists.txt'), 'utf8')
      .match(/project\(Torvelin VERSION ([0-9.]+)/)[1];
    const edition = await page.evaluate(() => ({
      version: document.getElementById('page-version')?.textContent,
      commit: document.getElementById('page-commit')?.textContent,
      shown: document.getElementById('edition')?.getBoundingClientRect().height > 0,
    }));
    check('it shows the project\'s version', edition.version === version && edition.shown,
      JSON.stringify(edition));
    check('it shows the commit it was built from, or that it is a local build',
      /^([0-9a-f]{40}|none recorded \(a local build\))$/.test(edition.commit ?? ''),
      JSON.stringify(edition));
  }

  const framesShown = () => page.evaluate(() => window.torvelinPage.framesShown());
  const canvasPixels = () => page.evaluate(() => {
    const canvas = document.getElementById('animation');
    return Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
  });
  const litPixels = (pixels) => {
    let lit = 0;
    for (let i = 0; i < pixels.length; i += 4) lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 0;
    return lit;
  };
  const messageShown = () => page.evaluate(() => {
    const message = document.getElementById('message');
    return message.hidden ? null : { text: message.textContent, kind: message.className };
  });

  // ---- the canvas animates, at 2x with crisp pixels, at the frame rate
  {
    const firstFrames = await framesShown();
    const first = await canvasPixels();
    await sleep(1000);
    const second = await canvasPixels();
    const frames = (await framesShown()) - firstFrames;
    check('the canvas animates', first.join() !== second.join() && litPixels(second) > 0);
    // 15 frames per second by default; a loaded machine may fall behind.
    check('it plays at the effect\'s frame rate', frames >= 8 && frames <= 17, `${frames} in 1 s`);
    const look = await page.evaluate(() => {
      const canvas = document.getElementById('animation');
      return { width: canvas.width, shown: canvas.getBoundingClientRect().width,
        rendering: getComputedStyle(canvas).imageRendering };
    });
    check('the canvas shows at twice the field\'s size with crisp pixels',
      look.width === 64 && look.shown === 128 && look.rendering === 'pixelated',
      JSON.stringify(look));
    await page.select('#zoom', '4');
    const zoomed = await page.evaluate(() =>
      document.getElementById('animation').getBoundingClientRect().width);
    check('the zoom enlarges it', zoomed === 256, `${zoomed}`);
    await page.select('#zoom', '2');
  }

  // ---- a setting changed through its control takes effect
  {
    // From the program's defaults: the page starts on a preset.
    await page.click('#reset');
    for (const source of ['sparks', 'lines', 'ring']) await page.click(`#setting-${source}-enabled`);
    // With every source off the field cools to black.
    const black = await until('a black canvas', async () => litPixels(await canvasPixels()) === 0)
      .catch(() => false);
    check('switching the sources off through their boxes empties the field', black !== false);
    for (const source of ['sparks', 'lines', 'ring']) await page.click(`#setting-${source}-enabled`);
    await until('fire again', async () => litPixels(await canvasPixels()) > 0);
    // A number typed into its box: the frame count changes the cycle.
    await page.click('#setting-cycle-frames', { clickCount: 3 });
    await page.type('#setting-cycle-frames', '24');
    await page.keyboard.press('Tab');
    const info = await until('the new cycle length', () => page.evaluate(() => {
      const text = document.getElementById('frame-info').textContent;
      return text.includes('of 24') ? text : null;
    })).catch(() => null);
    check('a number typed into its box takes effect', info !== null);
    // Out of its range: refused with the range, the box shows the value in use.
    await page.click('#setting-filter-decay', { clickCount: 3 });
    await page.type('#setting-filter-decay', '5000');
    await page.keyboard.press('Tab');
    const refused = await messageShown();
    const decay = await page.$eval('#setting-filter-decay', (input) => input.value);
    check('a value out of range is refused with its caption and range',
      refused && refused.kind === 'error' &&
      refused.text === 'Decay: 5000 is outside 0..1000' &&
      decay === '420', JSON.stringify({ refused, decay }));
    // A fraction is named as typed, with what the box takes.
    await page.click('#setting-filter-decay', { clickCount: 3 });
    await page.type('#setting-filter-decay', '2.5');
    await page.keyboard.press('Tab');
    const fraction = await messageShown();
    check('a fraction is refused as not a whole number', fraction?.text ===
      'Decay: 2.5 is not a whole number; expected a whole number from 0 to 1000',
      JSON.stringify(fraction));
  }

  // ---- presets and palettes load
  {
    const presetInput = await page.$('#preset-file');
    await presetInput.uploadFile(join(presets, 'campfire.json'));
    const loaded = await until('the preset', async () => {
      const shown = await messageShown();
      return shown?.text.includes('campfire.json') ? shown : null;
    }).catch(() => messageShown());
    const campfire = JSON.parse(readFileSync(join(presets, 'campfire.json'), 'utf8'));
    const decay = await page.$eval('#setting-filter-decay', (input) => input.value);
    check('a preset file loads', loaded.kind === 'info' && decay === String(campfire.filter.decay),
      JSON.stringify({ loaded, decay }));
    // A preset's anchor goes to the export's Anchor box, as its trim goes to
    // the Trim box; one without an anchor empties it.
    const anchoredFile = join(work, 'anchored.json');
    writeFileSync(anchoredFile, JSON.stringify({ ...campfire, version: 4, anchor: '0.5,1' }));
    const anchorBox = () => page.$eval('[data-flag="--anchor"]', (box) => box.value);
    await presetInput.uploadFile(anchoredFile);
    await until('the anchored preset', async () => (await anchorBox()) === '0.5,1')
      .catch(() => null);
    const anchorShown = await anchorBox();
    await presetInput.uploadFile(join(presets, 'campfire.json'));
    await until('the preset again', async () => (await anchorBox()) === '').catch(() => null);
    const anchorAfter = await anchorBox();
    check("a preset's anchor fills the export's Anchor box, and one without empties it",
      anchorShown === '0.5,1' && anchorAfter === '', JSON.stringify({ anchorShown, anchorAfter }));

    await page.click('#preset-electric-spark');
    const title = await page.$eval('#palette-preview', (canvas) => canvas.title);
    const named = await page.$eval('#preset-current', (line) => line.textContent);
    check('a preset of the gallery applies at once and is named', title === 'electra' &&
      named.includes('electric-spark'), JSON.stringify({ title, named }));
    await page.$eval('[data-flag="--scale"]', (box) => {
      box.value = '2';
      box.dispatchEvent(new Event('change'));
    });
    const stillNamed = await page.$eval('#preset-current', (line) => line.textContent);
    check('an export option beside the preset keeps its name', stillNamed.includes('electric-spark'),
      stillNamed);
    await page.click('#setting-filter-softBlur');
    const custom = await page.$eval('#preset-current', (line) => line.textContent);
    check('after a change the gallery says custom', custom.includes('custom'), custom);
    await page.click('#undo');
    const undone = await page.evaluate(() => ({
      named: document.getElementById('preset-current').textContent,
      soft: document.getElementById('setting-filter-softBlur').checked }));
    check('Undo takes the change back', undone.named.includes('electric-spark') && !undone.soft,
      JSON.stringify(undone));
    await page.click('#redo');
    const redone = await page.$eval('#setting-filter-softBlur', (box) => box.checked);
    check('Redo makes it again', redone);
    // A cycle typed out of range is a state the controls held: Undo and Redo
    // step back to it and over it with no page error.
    const setBox = (id, value) => page.$eval(`#${id}`, (box, to) => {
      box.value = to;
      box.dispatchEvent(new Event('change'));
    }, value);
    const cycleBox = () => page.$eval('#export-cycle', (box) => box.value);
    const errorsBefore = consoleErrors.length;
    const cycleBefore = await cycleBox();
    const nameBefore = await page.$eval('#export-name', (box) => box.value);
    await setBox('export-cycle', '1');
    await setBox('export-name', 'typed');
    await page.click('#undo');
    const cycleTyped = await cycleBox();
    await page.click('#undo');
    const cycleUndone = await cycleBox();
    await page.click('#redo');
    const cycleRedone = await cycleBox();
    check('Undo and Redo step back to and over a cycle typed out of range',
      cycleTyped === '1' && cycleUndone === cycleBefore && cycleRedone === '1' &&
      consoleErrors.length === errorsBefore,
      JSON.stringify({ cycleBefore, cycleTyped, cycleUndone, cycleRedone,
        errors: consoleErrors.slice(errorsBefore) }));
    await setBox('export-cycle', cycleBefore);
    await setBox('export-name', nameBefore);

    // Two colours, black to pure green: every pixel then has no red or blue.
    const palette = join(work, 'green.gpl');
    writeFileSync(palette, 'GIMP Palette\nName: Green\n#\n  0   0   0\tBlack\n  0 255   0\tGreen\n');
    await (await page.$('#palette-file')).uploadFile(palette);
    await until('the palette', async () => (await messageShown())?.text.includes('green.gpl'));
    await sleep(300);
    const pixels = await canvasPixels();
    let onlyGreen = litPixels(pixels) > 0;
    for (let i = 0; i < pixels.length; i += 4) onlyGreen &&= pixels[i] === 0 && pixels[i + 2] === 0;
    check('a palette file loads and colours the animation', onlyGreen);

    // A file dropped on the page: a palette by its extension.
    await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(['ff0000\n0000ff\n'], 'dropped.hex'));
      document.body.dispatchEvent(new DragEvent('drop',
        { dataTransfer: transfer, bubbles: true, cancelable: true }));
    });
    const dropped = await until('the dropped palette', async () => {
      const shown = await messageShown();
      return shown?.text.includes('dropped.hex') ? shown : null;
    }).catch(() => null);
    const stops = await page.$eval('#palette-stops', (input) => input.value);
    check('a palette file dropped on the page loads', dropped?.kind === 'info' &&
      stops === '0:ff0000,255:0000ff', JSON.stringify({ dropped, stops }));
  }

  // ---- bad files: a clear message, and the animation goes on
  {
    const cases = [
      ['bad.hex', 'ff0000\nnot a colour\n', 'palette-file', 'bad.hex: '],
      ['huge.gpl', 'x'.repeat(2 * 1024 * 1024), 'palette-file', 'larger than 1 MiB'],
      ['notes.txt', 'hello', 'palette-file', 'unknown palette file type'],
      ['broken.json', '{"format": "torvelin-preset", "version": 3, "filter": {"decay": -5}}',
        'preset-file', 'broken.json: '],
      ['text.json', 'not json at all', 'preset-file', 'text.json: '],
      ['off.json', '{"format": "torvelin-preset", "version": 4, "anchor": "2,0"}',
        'preset-file', 'off.json: anchor: "2,0" is not allowed; expected "X,Y"'],
    ];
    for (const [name, content, input, expected] of cases) {
      const file = join(work, name);
      writeFileSync(file, content);
      const before = await framesShown();
      await (await page.$(`#${input}`)).uploadFile(file);
      const shown = await until(`the message for ${name}`, async () => {
        const message = await messageShown();
        return message?.kind === 'error' && message.text.includes(name.split('.')[0]) ?
          message : null;
      }).catch(() => messageShown());
      await sleep(400);
      check(`a bad file (${name}) gives a clear message and the animation goes on`,
        shown?.kind === 'error' && shown.text.includes(expected) &&
        (await framesShown()) > before, JSON.stringify(shown));
    }
  }

  // ---- exports download and equal the native renderer's files
  {
    // The settings as the page holds them, saved as a preset through the page.
    await (await page.$('#preset-file')).uploadFile(join(presets, 'campfire.json'));
    await until('the preset', async () => (await messageShown())?.text === 'Preset loaded: campfire.json');
    await page.click('#palette-portal');
    await page.click('#setting-filter-softBlur');
    // A name no browser would save under says so, and saves nothing.
    await page.$eval('#preset-name', (input) => { input.value = 'p'.repeat(300); });
    await page.click('#preset-save');
    const tooLong = await messageShown();
    check('a preset name too long to save is refused with a message',
      tooLong?.kind === 'error' && tooLong.text === 'file name of 300 bytes is too long; at most 200 are allowed',
      JSON.stringify(tooLong));
    await page.$eval('#preset-name', (input) => { input.value = 'page-settings'; });
    await page.click('#preset-save');
    const savedPreset = join(downloads, 'page-settings.json');
    await until('the saved preset', () => existsSync(savedPreset));

    const cases = [
      { format: 'png', name: 'sheet', cycle: 3, loop: 'crossfade', crossfadeFrames: 8,
        options: { '--json': true, '--godot': true, '--json-layout': 'hash',
          '--frame-names': '{title}-{frame}', '--layout': 'grid', '--columns': 5 } },
      { format: 'bmp', name: 'strip', cycle: 2, loop: 'restart',
        options: { '--layout': 'vertical', '--spacing': 2, '--border': 3, '--extrude': 1 } },
      { format: 'gif', name: 'anim', cycle: 4, loop: 'restart',
        options: { '--scale': 2, '--transparent': true } },
      { format: 'png-frames', name: 'frame', cycle: 2, loop: 'one-shot',
        options: { '--trim': true, '--trim-margin': 1, '--indexed': true, '--transparent': true,
          '--power-of-two': true, '--json': true } },
    ];
    for (const request of cases) {
      const label = `${request.format} export (${Object.keys(request.options).join(' ')})`;
      const folder = join(downloads, request.name);
      mkdirSync(folder);
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
      await page.evaluate((wanted) => {
        const set = (element, value) => {
          if (element.type === 'checkbox') element.checked = value;
          else element.value = String(value);
          element.dispatchEvent(new Event('change'));
        };
        set(document.getElementById('export-format'), wanted.format);
        set(document.getElementById('export-name'), wanted.name);
        set(document.getElementById('export-cycle'), wanted.cycle);
        set(document.getElementById('export-loop'), wanted.loop);
        if (wanted.crossfadeFrames) {
          set(document.getElementById('export-crossfade'), wanted.crossfadeFrames);
        }
        // Every option back to its default, then the ones asked for.
        for (const input of document.querySelectorAll('[data-flag]')) {
          // A number whose default lies outside its range (columns: the
          // most square sheet) is left empty.
          const outside = input.type === 'number' && Number(input.dataset.default) < Number(input.min);
          set(input, input.type === 'checkbox' ? input.dataset.default === 'true'
            : (outside ? '' : input.dataset.default));
        }
        for (const [flag, value] of Object.entries(wanted.options)) {
          set(document.querySelector(`[data-flag="${flag}"]`), value);
        }
      }, request);
      // The loop jump is shown before the export.
      const measured = await until('the loop measure', () => page.$eval('#loop-jump',
        (line) => (line.textContent.startsWith(`Cycle ${document.getElementById('export-cycle').value}:`)
          ? line.textContent : null)));
      check(`${label}: the loop is measured before exporting`, /Frames: \d+\./.test(measured),
        measured);
      await page.click('#export-run');

      const native = join(work, 'native', request.name);
      mkdirSync(native, { recursive: true });
      const extension = { png: '.png', bmp: '.bmp', gif: '.gif', 'png-frames': '.png' }[request.format];
      const args = ['--preset', savedPreset, '--cycle', String(request.cycle), '--format',
        request.format, '--loop',
        request.loop === 'crossfade' ? `crossfade:${request.crossfadeFrames}` : request.loop];
      for (const [flag, value] of Object.entries(request.options)) {
        if (value === true) args.push(flag);
        else args.push(flag, String(value));
      }
      args.push('-o', join(native, request.name + extension));
      execFileSync(nativeRender, args, { stdio: ['ignore', 'ignore', 'pipe'] });
      const nativeFiles = readdirSync(native).sort();
      // A sequence of frames downloads as one zip of the renderer's files.
      const zipped = request.format === 'png-frames';
      const expected = zipped ? [`${request.name}.zip`] : nativeFiles;
      // Downloads finish on their own time; Chromium writes .crdownload first.
      const got = await until('the downloads', () => {
        const names = readdirSync(folder).sort();
        return names.length === expected.length && names.every((n) => !n.endsWith('.crdownload'))
          ? names : null;
      }, 30000).catch(() => readdirSync(folder).sort());
      if (zipped) {
        check(`${label}: one download, a zip`, got.join() === expected.join(), got.join(' '));
        const unzipped = join(folder, 'unzipped');
        execFileSync('unzip', ['-q', join(folder, expected[0]), '-d', unzipped]);
        const inside = readdirSync(unzipped).sort();
        const differing = nativeFiles.filter((name) => !inside.includes(name) ||
          !readFileSync(join(unzipped, name)).equals(readFileSync(join(native, name))));
        check(`${label}: the zip holds the native renderer's ${nativeFiles.length} files, byte for byte`,
          inside.join() === nativeFiles.join() && differing.length === 0,
          `zip ${inside.join(' ')}; native ${nativeFiles.join(' ')}; differing ${differing.join(' ')}`);
        continue;
      }
      const differing = expected.filter((name) => !got.includes(name) ||
        !readFileSync(join(folder, name)).equals(readFileSync(join(native, name))));
      check(`${label}: ${expected.length} downloads equal the native renderer's bytes`,
        got.join() === expected.join() && differing.length === 0,
        `downloaded ${got.join(' ')}; native ${expected.join(' ')}; differing ${differing.join(' ')}`);
    }
    // An export the options forbid: the message names why, nothing downloads.
    await page.evaluate(() => {
      const columns = document.querySelector('[data-flag="--max-size"]');
      document.getElementById('export-format').value = 'png';
      document.getElementById('export-format').dispatchEvent(new Event('change'));
      columns.value = '20';
      columns.dispatchEvent(new Event('change'));
    });
    await page.click('#export-run');
    const refused = await until('the refusal', async () => {
      const shown = await messageShown();
      return shown?.kind === 'error' ? shown : null;
    }).catch(() => messageShown());
    check('an export the options forbid says why, in the captions on screen',
      refused?.kind === 'error' &&
      refused.text.startsWith('Export failed, no files were written:') &&
      refused.text.includes('"Largest sheet side, px"') && !refused.text.includes('--max-size'),
      JSON.stringify(refused));
    // The preview names what it cannot export by the caption too.
    await page.$eval('#export-cycle', (box) => {
      box.value = '1';
      box.dispatchEvent(new Event('change'));
    });
    const cycleRefused = await until('the refused cycle', () => page.$eval('#loop-jump',
      (line) => (line.textContent.includes('Cycle: 1') ? line.textContent : null))).catch(() => null);
    check('a cycle out of range is named by its caption before exporting',
      cycleRefused === 'Cannot export: Cycle: 1 is outside 2..100000', cycleRefused);
    await page.$eval('#export-cycle', (box) => {
      box.value = '2';
      box.dispatchEvent(new Event('change'));
    });
  }
  check('no console error during the whole run', consoleErrors.length === 0,
    consoleErrors.join('\n    '));

  // ---- the preview shows the export's own frames: read from its canvas,
  // they equal the frames of a PNG-frames export, decoded by the browser
  {
    await page.click('#reset');
    const cases = [
      { label: 'a crossfade loop', preset: 'campfire', loop: 'crossfade', crossfadeFrames: 8,
        options: {} },
      { label: 'a one-shot', preset: 'explosion', loop: 'one-shot', options: {} },
      { label: 'a wrapped loop', preset: 'fire-wall', loop: 'restart', options: {} },
      { label: 'a transparent, trimmed loop', preset: 'torch', loop: 'crossfade',
        crossfadeFrames: 4, options: { '--transparent': true, '--trim': true, '--trim-margin': 2 } },
    ];
    for (const wanted of cases) {
      await page.click(`#preset-${wanted.preset}`);
      await page.evaluate((request) => {
        const set = (element, value) => {
          if (element.type === 'checkbox') element.checked = value;
          else element.value = String(value);
          element.dispatchEvent(new Event('change'));
        };
        set(document.getElementById('export-format'), 'png-frames');
        set(document.getElementById('export-name'), 'seen');
        set(document.getElementById('export-loop'), request.loop);
        if (request.crossfadeFrames) {
          set(document.getElementById('export-crossfade'), request.crossfadeFrames);
        }
        for (const flag of ['--transparent', '--trim']) {
          set(document.querySelector(`[data-flag="${flag}"]`), false);
        }
        for (const [flag, value] of Object.entries(request.options)) {
          set(document.querySelector(`[data-flag="${flag}"]`), value);
        }
      }, wanted);
      await until('the preview', () => page.evaluate(() => window.torvelinPage.previewReady()), 30000);
      const seen = await page.evaluate(() => {
        const canvas = document.getElementById('preview');
        const scrubber = document.getElementById('preview-frame');
        const frames = [];
        let tilesAlike = true;
        const count = Number(canvas.dataset.frames);
        for (let k = 0; k < count; k += 1) {
          scrubber.value = String(k);
          scrubber.dispatchEvent(new Event('input'));
          const at = canvas.dataset;
          const read = (tile) => Array.from(canvas.getContext('2d').getImageData(
            Number(at.frameX) + tile * Number(at.frameWidth), Number(at.frameY),
            Number(at.frameWidth), Number(at.frameHeight)).data).join();
          const first = read(0);
          for (let tile = 1; tile < Number(at.tiles); tile += 1) tilesAlike &&= read(tile) === first;
          frames.push(first);
        }
        return { frames, tilesAlike, tiles: Number(canvas.dataset.tiles),
          info: document.getElementById('preview-info').textContent };
      });
      const folder = join(downloads, `seen-${wanted.preset}`);
      mkdirSync(folder);
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
      await page.click('#export-run');
      const zip = await until('the zip', () => {
        const names = readdirSync(folder);
        return names.length === 1 && names[0] === 'seen.zip' ? join(folder, names[0]) : null;
      }, 30000);
      const unzipped = join(folder, 'unzipped');
      execFileSync('unzip', ['-q', zip, '-d', unzipped]);
      const pictures = readdirSync(unzipped).filter((name) => name.endsWith('.png')).sort()
        .map((name) => readFileSync(join(unzipped, name)).toString('base64'));
      const exported = await page.evaluate(async (encoded) => {
        const frames = [];
        for (const text of encoded) {
          const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
          const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
            { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
          const canvas = Object.assign(document.createElement('canvas'),
            { width: bitmap.width, height: bitmap.height });
          canvas.getContext('2d').drawImage(bitmap, 0, 0);
          frames.push(Array.from(canvas.getContext('2d').getImageData(0, 0, bitmap.width,
            bitmap.height).data).join());
        }
        return frames;
      }, pictures);
      const differing = exported.map((frame, k) => (frame === seen.frames[k] ? -1 : k))
        .filter((k) => k >= 0);
      check(`the preview of ${wanted.label} shows the exported frames`,
        seen.frames.length === exported.length && exported.length > 0 && differing.length === 0,
        `${seen.frames.length} shown, ${exported.length} exported, differing ${differing.join(' ')}; ${seen.info}`);
      if (wanted.preset === 'fire-wall') {
        check('the preview of a wrapped loop tiles it 3 x 1', seen.tiles === 3 && seen.tilesAlike,
          JSON.stringify({ tiles: seen.tiles, alike: seen.tilesAlike }));
      }
      if (wanted.loop === 'one-shot') {
        // Played from its start, a one-shot stops on its last frame.
        await page.click('#preview-frame');
        await page.evaluate(() => {
          const scrubber = document.getElementById('preview-frame');
          scrubber.value = '0';
          scrubber.dispatchEvent(new Event('input'));
          document.getElementById('preview-play').click();
        });
        const stopped = await until('the end of the one-shot', () => page.evaluate(() => {
          const canvas = document.getElementById('preview');
          return document.getElementById('preview-play').textContent === 'Play export' &&
            Number(canvas.dataset.frame) === Number(canvas.dataset.frames) - 1;
        }), 20000).catch(() => false);
        check('the preview of a one-shot plays once and stops on its last frame', stopped);
      }
      if (wanted.options['--trim']) {
        const outline = await page.$eval('#preview-trim', (box) => !box.hidden &&
          box.getBoundingClientRect().width > 0);
        check('the preview outlines the trimmed rectangle', outline);
      }
    }
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  }

  // ---- the layout fits: every control inside its panel at every width, no
  // sideways scrolling on a phone, Export and the animation on a laptop's
  // first screen
  for (const width of [360, 390, 1120, 1280, 1440, 1920, 2560]) {
    await page.setViewport({ width, height: 800 });
    await page.reload();
    await page.waitForSelector('body[data-ready=true]');
    await sleep(300);
    const layout = await page.evaluate(() => {
      const outside = [];
      for (const control of document.querySelectorAll('main input, main select, main button, main canvas, main progress')) {
        const box = control.getBoundingClientRect();
        if (box.width === 0 || box.height === 0) continue;
        const panel = control.closest('section').getBoundingClientRect();
        if (box.left < panel.left - 0.5 || box.right > panel.right + 0.5 ||
          box.top < panel.top - 0.5 || box.bottom > panel.bottom + 0.5) {
          outside.push(`${control.id || control.tagName} ${Math.round(box.left)}..${Math.round(box.right)} in ${Math.round(panel.left)}..${Math.round(panel.right)}`);
        }
      }
      const bottom = (id) => document.getElementById(id).getBoundingClientRect().bottom;
      // Touch targets: what a finger presses is at least 44 px tall on a
      // phone (a check box through its line).
      const small = [];
      for (const control of document.querySelectorAll('main input, main select, main button')) {
        const box = (control.type === 'checkbox' ? control.closest('label') || control.labels[0]
          : control).getBoundingClientRect();
        if (box.height > 0 && box.height < 44) small.push(`${control.id || control.tagName} ${Math.round(box.height)}`);
      }
      // Every choice of a select reads whole: no select is narrower than
      // it is on its own, sized to its longest choice.
      const cut = [];
      for (const select of document.querySelectorAll('main select')) {
        const shown = select.offsetWidth;
        if (shown === 0) continue;
        const { width, minWidth } = select.style;
        Object.assign(select.style, { width: 'auto', minWidth: 'max-content' });
        const whole = select.offsetWidth;
        Object.assign(select.style, { width, minWidth });
        if (shown < whole) cut.push(`${select.id || select.dataset.flag} ${shown} < ${whole} px`);
      }
      // Every preset's name in the gallery reads whole.
      for (const name of document.querySelectorAll('#preset-gallery button span')) {
        const button = name.closest('button');
        if (name.scrollWidth > name.clientWidth + 0.5 || button.scrollWidth > button.clientWidth + 0.5) {
          cut.push(`${name.textContent} ${name.scrollWidth} > ${name.clientWidth} px`);
        }
      }
      return { outside, small, cut, scrollWidth: document.documentElement.scrollWidth,
        exportBottom: bottom('export-run'), viewBottom: bottom('animation'),
        previewBottom: bottom('preview') };
    });
    check(`at ${width} px every control is inside its panel`, layout.outside.length === 0,
      layout.outside.join('; '));
    check(`at ${width} px every select's choices and every preset's name read whole`,
      layout.cut.length === 0, layout.cut.join('; '));
    check(`at ${width} px the page does not scroll sideways`, layout.scrollWidth <= width,
      `${layout.scrollWidth} px wide`);
    if (width <= 390) {
      check(`at ${width} px every control is at least 44 px tall`, layout.small.length === 0,
        layout.small.join('; '));
    }
    if (width === 1280) {
      check('at 1280 x 800 the animation and the Export button are on the first screen',
        layout.exportBottom <= 800 && layout.viewBottom <= 800 && layout.previewBottom <= 800,
        JSON.stringify(layout));
    }
  }
  await page.setViewport({ width: 1500, height: 1100 });

  // ---- a copied link opens the same animation and export in a fresh page
  {
    await page.reload();
    await page.waitForSelector('body[data-ready=true]');
    // The page reloads as its link says: back to the defaults first.
    await page.click('#reset');
    await page.click('#preset-fire-wall');
    await page.click('#palette-portal');
    await page.evaluate(() => {
      const set = (element, value) => {
        if (element.type === 'checkbox') element.checked = value;
        else element.value = String(value);
        element.dispatchEvent(new Event('change'));
      };
      set(document.getElementById('export-format'), 'png');
      set(document.getElementById('export-name'), 'linked');
      set(document.getElementById('export-cycle'), 3);
      set(document.querySelector('[data-flag="--trim"]'), true);
      set(document.querySelector('[data-flag="--json"]'), true);
      set(document.querySelector('[data-flag="--layout"]'), 'grid');
      set(document.getElementById('setting-sparks-attempts'), 700);
    });
    await page.click('#copy-link');
    const link = await page.$eval('#link', (box) => box.value);
    const fresh = await browser.newPage();
    await fresh.setViewport({ width: 1500, height: 1100 });
    const freshCdp = await fresh.target().createCDPSession();
    await fresh.goto(link);
    await fresh.waitForSelector('body[data-ready=true]', { timeout: 30000 });
    const states = await Promise.all([page, fresh].map((tab) =>
      tab.evaluate(() => window.torvelinPage.state())));
    check('a copied link opens in a fresh page with the same settings and export',
      link.includes('#') && states[0] === states[1], `${states[0]}\n    ${states[1]}`);
    // The same frames: both from a restart, stepped alike.
    const stepped = async (tab) => {
      await tab.bringToFront();
      await tab.evaluate(() => {
        const pause = document.getElementById('pause');
        if (pause.textContent === 'Pause') pause.click();
      });
      // Clicked in the page, not at a point on screen: the preview's
      // counters change their width as it plays, which moves the buttons.
      await tab.$eval('#restart', (button) => button.click());
      const frames = [];
      for (let i = 0; i < 5; i += 1) {
        await tab.$eval('#step', (button) => button.click());
        frames.push(await tab.evaluate(() => {
          const canvas = document.getElementById('animation');
          return Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data).join();
        }));
      }
      await tab.click('#pause');
      return frames;
    };
    const framesHere = await stepped(page);
    const framesThere = await stepped(fresh);
    check('the linked page plays the same frames', framesHere.join('|') === framesThere.join('|'));
    const exported = [];
    for (const [index, tab, session] of [[0, page, cdp], [1, fresh, freshCdp]]) {
      const folder = join(downloads, `linked-${index}`);
      mkdirSync(folder);
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
      await tab.bringToFront();
      await tab.click('#export-run');
      exported.push(await until('the linked export', () => {
        const names = readdirSync(folder).sort();
        return names.length === 2 && names.every((n) => !n.endsWith('.crdownload')) ? names : null;
      }, 30000).then((names) => names.map((name) => readFileSync(join(folder, name)).toString('base64')).join())
        .catch(async () => `none in ${folder}: ${JSON.stringify(await messageShown())}`));
    }
    check('the linked page exports the same bytes', exported[0] === exported[1] &&
      exported[0].length > 100, exported.map((text) => text.slice(0, 60)).join(' / '));
    await fresh.close();
    await page.bringToFront();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  }

  // ---- Randomise, Mutate and Reset stay within the settings' ranges
  {
    await page.click('#reset');
    const values = () => page.evaluate(() => Object.fromEntries(Array.from(
      document.querySelectorAll('#setting-groups input[type=number]'),
      (box) => [box.dataset.key, { value: Number(box.value), min: Number(box.min),
        max: Number(box.max) }])));
    const defaults = await values();
    await page.click('#randomise');
    const randomised = await values();
    const changedKeys = (a, b) => Object.keys(a).filter((key) => a[key].value !== b[key].value);
    check('Randomise takes a new seed and changes nothing else',
      changedKeys(defaults, randomised).join() === 'cycle.seed');
    await page.click('#mutate');
    const mutated = await values();
    const moved = changedKeys(randomised, mutated);
    const inRange = Object.values(mutated).every((box) => box.value >= box.min && box.value <= box.max);
    check('Mutate moves some of the effect\'s numbers, within their ranges, and no field or cycle',
      moved.length > 0 && inRange && !moved.some((key) => /^(field|cycle)\./.test(key)),
      moved.join(' '));
    await page.click('#undo');
    check('Undo takes the mutation back', changedKeys(randomised, await values()).length === 0);
    await page.click('#reset');
    check('Reset puts every setting back to its default',
      changedKeys(defaults, await values()).length === 0);
  }

  // ---- a broken link: the page says so and starts on its preset
  {
    // A preset that loads, so that only the export can refuse the link.
    const shipped = { format: 'torvelin-preset', version: 2 };
    const links = [
      ['not JSON', 'garbage'],
      ['no export', encodeURIComponent('{"preset": {}}')],
      ['an unknown format', encodeURIComponent(JSON.stringify({ preset: {}, export:
        { format: 'tiff', options: {} } }))],
      ['a setting out of range', encodeURIComponent(JSON.stringify({ preset: { format:
        'torvelin-preset', version: 2, filter: { decay: 5000 } }, export: { options: {} } }))],
      ['an export option out of range', encodeURIComponent(JSON.stringify({ preset: shipped, export:
        { format: 'png', options: { '--scale': 9 } } }))],
      ['a crossfade past 128 frames', encodeURIComponent(JSON.stringify({ preset: shipped, export:
        { format: 'png', loop: 'crossfade', crossfadeFrames: 500, options: {} } }))],
      // Within its range, but longer than the link's own cycle of 8 frames:
      // the exporter's refusal, when the link is opened and not at Export.
      ['a crossfade longer than its own cycle', encodeURIComponent(JSON.stringify({ preset:
        { ...shipped, cycle: { frames: 8 } }, export: { format: 'png', loop: 'crossfade',
        crossfadeFrames: 12, options: {} } }))],
      ['a huge preset', encodeURIComponent(JSON.stringify({ preset: { name: 'x'.repeat(1100000) },
        export: { options: {} } }))],
    ];
    const base = pathToFileURL(pagePath).href;
    for (const [what, fragment] of links) {
      const tab = await browser.newPage();
      const errors = [];
      tab.on('pageerror', (error) => errors.push(error.message));
      await tab.goto(`${base}#${fragment}`);
      await tab.waitForSelector('body[data-ready=true]', { timeout: 30000 });
      const result = await tab.evaluate(() => ({
        message: document.getElementById('message').textContent,
        preset: document.getElementById('preset-current').textContent,
        format: document.getElementById('export-format').value }));
      check(`a link with ${what} is refused and the page starts on its preset`,
        result.message.startsWith('The link\'s settings cannot be used') &&
        result.preset.includes('campfire') && result.format === 'png' && errors.length === 0,
        JSON.stringify({ ...result, message: result.message.slice(0, 200), errors }));
      await tab.close();
    }
    await page.bringToFront();
  }

  // ---- a heavy export runs beside the animation, which keeps playing
  {
    await page.reload();
    await page.waitForSelector('body[data-ready=true]');
    await page.click('#reset');
    await page.evaluate(() => {
      const set = (id, value) => {
        const element = document.getElementById(id);
        if (element.type === 'checkbox') element.checked = value;
        else element.value = String(value);
        element.dispatchEvent(new Event('change'));
      };
      set('setting-field-width', 256);
      set('setting-field-height', 256);
      // The heaviest settings the benchmarks time, far into the animation.
      set('setting-sparks-attempts', 3000);
      set('setting-lines-attempts', Number(document.getElementById('setting-lines-attempts').max));
      set('setting-ring-density', Number(document.getElementById('setting-ring-density').max));
      set('setting-filter-diffusion', true);
      set('setting-filter-softBlur', true);
      set('setting-cycle-frames', 128);
      // Without the clear every cycle differs, so all twelve are played.
      set('setting-cycle-clearField', false);
      set('export-cycle', 12);
      set('export-name', 'heavy');
      // 128 frames of 1280 x 1280 pixels to encode and zip.
      set('export-format', 'png-frames');
      const scale = document.querySelector('[data-flag="--scale"]');
      scale.value = '5';
      scale.dispatchEvent(new Event('change'));
    });
    // The animation plays the new size too.
    await page.click('#restart');
    const folder = join(downloads, 'heavy');
    mkdirSync(folder);
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
    const started = Date.now();
    const before = await framesShown();
    await page.click('#export-run');
    const samples = [];
    while (await page.$eval('#export-run', (button) => button.disabled)) {
      samples.push(await framesShown());
      if (Date.now() - started > 120000) break;
      await sleep(200);
    }
    const took = Date.now() - started;
    const during = (samples.at(-1) ?? before) - before;
    const advancing = samples.filter((value, i) => i > 0 && value > samples[i - 1]).length;
    // At 15 frames a second, at least half the frames the export's time holds.
    check(`a heavy 256 x 256 export keeps the animation playing (${during} frames shown in ` +
      `the export's ${took} ms)`, took > 1000 &&
      during >= (took / 1000) * 15 * 0.5 && advancing >= samples.length / 2 - 1,
      `${during} frames in ${took} ms; ${samples.join(' ')}; ${JSON.stringify(await messageShown())}`);
    const heavy = await until('the heavy export', () => {
      const names = readdirSync(folder);
      return names.length === 1 && !names[0].endsWith('.crdownload') ? names : null;
    }, 30000).catch(() => readdirSync(folder));
    const names = heavy.join() === 'heavy.zip' ? execFileSync('unzip', ['-Z1', join(folder,
      'heavy.zip')], { encoding: 'utf8' }).trim().split('\n') : [];
    check('the heavy export downloads its 128 frames as one zip', names.length === 128 &&
      names[0] === 'heavy_000.png', `${heavy.join()}: ${names.length} files, ${names[0]}`);
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  }

  // ---- Cancel stops an export: nothing downloads, and the next one works
  {
    const folder = join(downloads, 'cancelled');
    mkdirSync(folder);
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
    await page.$eval('#export-name', (box) => { box.value = 'cancelled'; box.dispatchEvent(new Event('change')); });
    await page.click('#export-run');
    await sleep(300);
    await page.click('#export-cancel');
    const cancelled = await messageShown();
    await sleep(3000);
    check('Cancel stops the export and says so; nothing downloads',
      cancelled?.text.startsWith('Export cancelled') && readdirSync(folder).length === 0,
      `${JSON.stringify(cancelled)}; ${readdirSync(folder).join(' ')}`);
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  }
  check('no console error in the layout, link and worker tests', consoleErrors.length === 0,
    consoleErrors.join('\n    '));

  // ---- the same file served over HTTP works as well
  {
    const server = createServer((request, response) => {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(readFileSync(pagePath));
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    const served = await browser.newPage();
    const errors = [];
    served.on('console', (message) => {
      if (message.type() === 'error') errors.push(message.text().slice(0, 300));
    });
    served.on('pageerror', (error) => errors.push(error.message));
    await served.goto(`http://127.0.0.1:${server.address().port}/torvelin.html`);
    await served.waitForSelector('body[data-ready=true]', { timeout: 30000 });
    await sleep(700);
    const frames = await served.evaluate(() => window.torvelinPage.framesShown());
    check('served over HTTP it runs with no console error', errors.length === 0 && frames > 3,
      `${frames} frames; ${errors.join(' ')}`);
    await served.close();
    server.close();
  }

  if (screenshot) {
    // A laptop's first screen of a fresh start, which plays the campfire.
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(pathToFileURL(pagePath).href);
    await page.waitForSelector('body[data-ready=true]');
    await sleep(2500);
    await page.screenshot({ path: screenshot });
    console.log(`screenshot: ${screenshot} (${statSync(screenshot).size} bytes)`);
  }
} catch (error) {
  check('the page test ran to its end', false, error.stack);
} finally {
  if (browser) await browser.close();
  if (!process.env.KEEP_PAGE_TEST) rmSync(work, { recursive: true, force: true });
  else console.log(`kept ${work}`);
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
