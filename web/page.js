// The page: controls built from the program's own tables, the live
// animation on a canvas, files in and out. Everything the program decides
// (ranges, rules, messages, file formats) comes from the WebAssembly
// session; this file only wires it to the page. The same script runs as the
// page and, made into a blob, as the worker that exports while the page
// plays on. Debian 12's emscripten optimiser loses destructuring patterns in
// loops and parameters: none here.
'use strict';

if (typeof document === 'undefined') {
  // ---- the worker: one job at a time, {kind, preset, request} in. A
  // preview sends back the export's frames, sheet and files; an export its
  // progress and then the files. Cancelling an export ends its worker.
  const jobs = [];
  let ready = false;
  // Kept from one preview to the next: an unchanged cycle is not rendered
  // again.
  let previewSession = null;
  function preview(job) {
    if (!previewSession) previewSession = new Module.Session();
    const loaded = previewSession.loadPresetFile('page.json', new TextEncoder().encode(job.preset));
    if (loaded) {
      self.postMessage({ id: job.id, preview: { error: loaded, count: 0, files: [] } });
      return;
    }
    const shown = previewSession.showExport(job.request, job.fit, job.fit);
    const buffers = [shown.frames.buffer];
    if (shown.sheet) buffers.push(shown.sheet.rgba.buffer);
    self.postMessage({ id: job.id, preview: shown }, buffers);
  }
  function runJobs() {
    while (ready && jobs.length > 0) {
      const job = jobs.shift();
      if (job.kind === 'preview') {
        // Only the newest preview asked for is worth making.
        if (!jobs.some((later) => later.kind === 'preview')) preview(job);
        continue;
      }
      const session = new Module.Session();
      const loaded = session.loadPresetFile('page.json', new TextEncoder().encode(job.preset));
      if (loaded) {
        self.postMessage({ id: job.id, result: { error: loaded, files: [] } });
        session.delete();
        continue;
      }
      let told = 0;
      const result = session.exportFiles(job.request, (what, done, total) => {
        const now = Date.now();
        if (now - told < 50 && done < total) return;
        told = now;
        self.postMessage({ id: job.id, progress: { what, done, total } });
      });
      session.delete();
      const files = [];
      for (let i = 0; i < result.files.length; i += 1) files.push(result.files[i]);
      self.postMessage({ id: job.id, result: { error: result.error, loopText: result.loopText,
        files } }, files.map((file) => file.bytes.buffer));
    }
  }
  self.onmessage = (event) => {
    jobs.push(event.data);
    runJobs();
  };
  Module['onRuntimeInitialized'] = () => {
    ready = true;
    runJobs();
  };
} else {
  // The page's own script, which the export worker runs too.
  const pageScript = document.currentScript.textContent;
  Module['onRuntimeInitialized'] = () => startPage(pageScript);
}

function startPage(pageScript) {
  const session = new Module.Session();
  const settingsTable = JSON.parse(Module.settingsTableJson());
  const exportTable = JSON.parse(Module.exportTableJson());
  const byId = (id) => document.getElementById(id);
  const canvas = byId('animation');
  const context = canvas.getContext('2d');
  const message = byId('message');
  const defaultPreset = session.presetJson();
  let paused = false;
  let halted = false;
  let framesShown = 0;

  // ---- messages: errors stay until the next action; the animation goes on.
  // The program names export options by their flags; the page names them by
  // the captions on screen.
  function pageWords(text) {
    let words = text.replace(/\bcycle: /g, 'Cycle: ').replace(/\bcrossfadeFrames: /g,
      'Crossfade frames: ');
    for (const row of exportTable.options) {
      words = words.split(new RegExp(`${row.flag}(?![a-z-])`)).join(`"${row.caption}"`);
    }
    return words;
  }
  function show(text, kind) {
    message.textContent = text;
    message.className = kind;
    message.hidden = text === '';
  }
  const showError = (text) => show(pageWords(text), 'error');
  const showInfo = (text) => show(text, 'info');
  // Runs a session call that answers with a message: shown when not empty.
  function act(error, done) {
    if (error) {
      showError(error);
      return false;
    }
    show('', '');
    if (done) showInfo(done);
    return true;
  }

  // ---- the live animation, at the effect's frame rate.
  const zoom = byId('zoom');
  for (const factor of [1, 2, 3, 4, 6, 8]) zoom.add(new Option(`${factor}×`, factor));
  zoom.value = '2';
  function sizeCanvas() {
    const width = session.frameWidth();
    const height = session.frameHeight();
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    canvas.style.width = `${width * Number(zoom.value)}px`;
    canvas.style.height = `${height * Number(zoom.value)}px`;
  }
  zoom.addEventListener('change', sizeCanvas);

  function drawFrame() {
    sizeCanvas();
    // A copy: the session's buffer is reused for the next frame.
    const pixels = new Uint8ClampedArray(session.frameRgba());
    context.putImageData(new ImageData(pixels, canvas.width, canvas.height), 0, 0);
    const fps = currentPreset().cycle.framesPerSecond;
    byId('frame-info').textContent =
      `Frame ${session.cycleFrame()} of ${session.cycleFrames()} · ${fps} fps`;
  }

  let nextFrameAt = performance.now();
  function tick(now) {
    if (!paused && !halted && now >= nextFrameAt) {
      try {
        session.advanceFrame();
        framesShown += 1;
        drawFrame();
        drawThumbnails();
      } catch (error) {
        halted = true;
        showError(`The animation stopped: ${error}`);
      }
      const duration = session.frameDurationMs();
      // Late frames are not made up in a burst.
      nextFrameAt = Math.max(nextFrameAt + duration, now - duration);
    }
    previewTick(now);
    window.requestAnimationFrame(tick);
  }
  byId('pause').addEventListener('click', () => {
    paused = !paused;
    byId('pause').textContent = paused ? 'Play' : 'Pause';
  });
  byId('step').addEventListener('click', () => {
    if (!paused) byId('pause').click();
    session.advanceFrame();
    framesShown += 1;
    drawFrame();
  });
  byId('restart').addEventListener('click', () => {
    session.restart();
    halted = false;
    drawFrame();
  });

  // ---- settings, one control per row of the settings table.
  const currentPreset = () => JSON.parse(session.presetJson());
  const settingControls = [];
  const capital = (text) => text.charAt(0).toUpperCase() + text.slice(1);
  const whenText = { start: 'applies on Restart', restart: 'from the next cycle', frame: '' };
  const groups = new Map();
  for (const row of settingsTable.settings) {
    const group = row.key.split('.')[0];
    const key = row.key.split('.')[1];
    if (!groups.has(group)) {
      const fieldset = document.createElement('fieldset');
      fieldset.append(Object.assign(document.createElement('legend'), { textContent: group }));
      byId('setting-groups').append(fieldset);
      groups.set(group, fieldset);
    }
    const line = document.createElement('label');
    line.className = `setting ${row.kind}`;
    line.title = `${capital(row.help)} (${row.flag})`;
    const input = document.createElement('input');
    input.id = `setting-${group}-${key}`;
    input.dataset.key = row.key;
    input.dataset.control = row.control;
    const caption = document.createElement('span');
    caption.textContent = row.caption;
    if (whenText[row.takesEffect]) {
      caption.append(' ', Object.assign(document.createElement('span'),
        { className: 'when', textContent: `(${whenText[row.takesEffect]})` }));
    }
    if (row.kind === 'number') {
      Object.assign(input, { type: 'number', min: row.min, max: row.max, step: row.step });
      line.append(caption, input);
    } else {
      input.type = 'checkbox';
      line.prepend(input);
      line.append(caption);
    }
    input.addEventListener('change', () => {
      const value = row.kind === 'toggle' ? (input.checked ? 1 : 0)
        : (input.value.trim() === '' ? NaN : Number(input.value));
      if (act(session.setSetting(row.key, value))) changed();
      refreshSettings();
    });
    groups.get(group).append(line);
    settingControls.push({ row, input, group, key });
  }
  function refreshSettings() {
    const preset = currentPreset();
    for (const control of settingControls) {
      const value = preset[control.group][control.key];
      if (control.row.kind === 'toggle') control.input.checked = value;
      else control.input.value = value;
    }
  }

  // ---- palettes: the built-in ones, files, colour stops.
  const paletteFileTypes = settingsTable.paletteFiles;
  for (const name of settingsTable.palettes) {
    const button = Object.assign(document.createElement('button'),
      { type: 'button', textContent: capital(name), id: `palette-${name}` });
    button.addEventListener('click', () => {
      if (act(session.choosePalette(name))) changed();
      refreshPalette();
    });
    byId('palette-buttons').append(button);
  }
  byId('palette-file').accept = paletteFileTypes.map((type) => type.extension).join(',');
  for (const type of paletteFileTypes) {
    byId('palette-save-type').add(new Option(`${type.caption} (${type.extension})`, type.extension));
  }
  function refreshPalette() {
    const preview = byId('palette-preview');
    const colours = new Uint8ClampedArray(session.paletteRgba());
    preview.getContext('2d').putImageData(new ImageData(colours, 256, 1), 0, 0);
    preview.title = session.paletteName();
    byId('palette-stops').value = session.paletteStopsText();
  }
  byId('palette-stops-apply').addEventListener('click', () => {
    if (act(session.setColorStops(byId('palette-stops').value))) changed();
    refreshPalette();
  });
  byId('palette-save').addEventListener('click', () => {
    const file = session.paletteFile(byId('palette-save-type').value);
    if (act(file.error)) download(file);
  });

  // Reads at most one byte past the limit: the session then refuses the file
  // as too large without the page reading all of it.
  async function readBounded(file, limit) {
    return new Uint8Array(await file.slice(0, limit + 1).arrayBuffer());
  }
  async function loadPaletteFile(file) {
    const bytes = await readBounded(file, settingsTable.maxPaletteFileBytes);
    if (act(session.loadPaletteFile(file.name, bytes), `Palette loaded: ${file.name}`)) {
      refreshPalette();
      changed();
    }
  }
  async function loadPresetFile(file) {
    const bytes = await readBounded(file, settingsTable.maxPresetBytes);
    if (act(session.loadPresetFile(file.name, bytes), `Preset loaded: ${file.name}`)) {
      presetApplied(file.name);
    }
  }
  byId('palette-file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) loadPaletteFile(file);
  });

  // ---- presets: a gallery of the shipped ones, each playing in its
  // thumbnail; a click applies it at once.
  let presetShown = '';
  const thumbnails = [];
  for (const name of settingsTable.presets) {
    const button = Object.assign(document.createElement('button'),
      { type: 'button', id: `preset-${name}`, title: `Apply the ${name} preset` });
    button.dataset.preset = name;
    const thumbnail = Object.assign(document.createElement('canvas'), { width: 64, height: 64 });
    button.append(thumbnail, Object.assign(document.createElement('span'), { textContent: name }));
    button.addEventListener('click', () => {
      if (act(session.applyBuiltinPreset(name), `Preset applied: ${name}`)) presetApplied(name);
    });
    byId('preset-gallery').append(button);
    const player = new Module.Session();
    player.applyBuiltinPreset(name);
    player.restart();
    thumbnails.push({ player, thumbnail });
  }
  function drawThumbnails() {
    for (const entry of thumbnails) {
      entry.player.advanceFrame();
      const width = entry.player.frameWidth();
      const height = entry.player.frameHeight();
      if (entry.thumbnail.width !== width || entry.thumbnail.height !== height) {
        Object.assign(entry.thumbnail, { width, height });
      }
      const pixels = new Uint8ClampedArray(entry.player.frameRgba());
      entry.thumbnail.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
    }
  }
  function showPresetName() {
    byId('preset-current').textContent = presetShown ? `· ${presetShown}` : '· custom';
    for (const button of byId('preset-gallery').children) {
      button.setAttribute('aria-pressed', String(button.dataset.preset === presetShown));
    }
  }
  // What a preset brings to the controls: its settings, palette, and how the
  // next export ends, trims and is anchored.
  function presetToControls() {
    refreshSettings();
    refreshPalette();
    const preset = currentPreset();
    byId('export-loop').value = preset.loop.mode;
    byId('export-crossfade').value = preset.loop.crossfadeFrames;
    optionControls.get('--trim').input.checked = preset.trim.enabled;
    optionControls.get('--trim-margin').input.value = preset.trim.margin;
    optionControls.get('--anchor').input.value = preset.anchor || '';
    refreshExportControls();
  }
  function presetApplied(name) {
    session.restart();
    presetToControls();
    changed(name);
  }
  byId('preset-file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) loadPresetFile(file);
  });
  byId('preset-save').addEventListener('click', () => {
    const file = session.presetFile(byId('preset-name').value);
    if (act(file.error)) download(file);
  });

  // Files dropped anywhere: presets by their .json, palettes by the rest.
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    for (const file of event.dataTransfer.files) {
      if (file.name.toLowerCase().endsWith('.json')) loadPresetFile(file);
      else loadPaletteFile(file);
    }
  });

  // ---- export, one control per row of the export-option table.
  const formatSelect = byId('export-format');
  for (const format of exportTable.formats) {
    formatSelect.add(new Option(format.caption, format.name));
  }
  formatSelect.value = 'png';
  for (const mode of exportTable.loopModes) byId('export-loop').add(new Option(mode.caption, mode.name));
  Object.assign(byId('export-cycle'), { min: exportTable.cycle.min, max: exportTable.cycle.max });
  Object.assign(byId('export-crossfade'),
    { min: exportTable.crossfadeFrames.min, max: exportTable.crossfadeFrames.max });
  const optionControls = new Map();
  for (const row of exportTable.options) {
    const label = Object.assign(document.createElement('label'), { textContent: row.caption });
    let input;
    if (row.kind === 'choice') {
      input = document.createElement('select');
      for (const choice of row.choices) input.add(new Option(choice.caption, choice.name));
    } else {
      input = document.createElement('input');
      if (row.kind === 'toggle') {
        input.type = 'checkbox';
      } else if (row.kind === 'number') {
        Object.assign(input, { type: 'number', min: row.min, max: row.max });
        // A default outside the range has a meaning of its own: left empty.
        if (!(row.default >= row.min && row.default <= row.max)) {
          input.placeholder = 'auto';
          input.title = `Empty: ${row.defaultText || 'automatic'}`;
        }
      } else {
        input.type = 'text';
      }
    }
    input.id = `export-option-${row.control}`;
    input.dataset.flag = row.flag;
    input.dataset.default = row.default;
    label.htmlFor = input.id;
    label.title = `${capital(row.help)} (${row.flag})`;
    input.addEventListener('change', () => {
      refreshExportControls();
      changed();
    });
    byId('export-options').append(label, input);
    optionControls.set(row.flag, { row, input, label });
  }
  function optionToDefault(control) {
    const row = control.row;
    if (row.kind === 'toggle') control.input.checked = row.default;
    else if (row.kind === 'number' && !(row.default >= row.min && row.default <= row.max)) {
      control.input.value = '';
    } else control.input.value = row.default;
  }
  for (const control of optionControls.values()) optionToDefault(control);
  const selectedFormat = () => exportTable.formats.find((f) => f.name === formatSelect.value);
  function optionValue(control) {
    const row = control.row;
    const input = control.input;
    if (row.kind === 'toggle') return input.checked;
    if (row.kind === 'number') {
      if (input.value.trim() === '') return undefined;
      const number = Number(input.value);
      // What is not a whole number goes as typed, for the session to name.
      return Number.isInteger(number) ? number : input.value;
    }
    return input.value;
  }
  // Whether an option applies to the format and has what it needs, as the
  // export dialog enables its controls.
  function applies(control) {
    if (!selectedFormat().options.includes(control.row.flag)) return false;
    const needs = control.row.needs;
    return !needs || optionValue(optionControls.get(needs.flag)) === needs.value;
  }
  function refreshExportControls() {
    for (const control of optionControls.values()) {
      const enabled = applies(control);
      control.input.disabled = !enabled;
      control.label.classList.toggle('disabled', !enabled);
    }
    byId('export-crossfade').disabled = byId('export-loop').value !== 'crossfade';
  }
  function exportRequestObject() {
    const request = {
      format: formatSelect.value,
      name: byId('export-name').value,
      cycle: Number(byId('export-cycle').value),
      loop: byId('export-loop').value,
      options: {},
    };
    if (request.loop === 'crossfade') request.crossfadeFrames = Number(byId('export-crossfade').value);
    for (const control of optionControls.values()) {
      const value = optionValue(control);
      if (applies(control) && value !== undefined) request.options[control.row.flag] = value;
    }
    return request;
  }
  const exportRequest = () => JSON.stringify(exportRequestObject());
  // The controls as a request says, every option not in it at its default.
  function requestToControls(request) {
    formatSelect.value = request.format;
    byId('export-name').value = request.name;
    byId('export-cycle').value = request.cycle;
    byId('export-loop').value = request.loop;
    if (request.crossfadeFrames !== undefined) byId('export-crossfade').value = request.crossfadeFrames;
    for (const control of optionControls.values()) {
      optionToDefault(control);
      const value = request.options[control.row.flag];
      if (value === undefined) continue;
      if (control.row.kind === 'toggle') control.input.checked = value;
      else control.input.value = value;
    }
    refreshExportControls();
  }
  for (const id of ['export-format', 'export-name', 'export-cycle', 'export-loop',
    'export-crossfade']) {
    byId(id).addEventListener('change', () => {
      refreshExportControls();
      changed();
    });
  }
  byId('export-crossfade').value = currentPreset().loop.crossfadeFrames;

  // ---- the state as a link: settings, palette, loop, trim and export
  // options in the URL's fragment, which never leaves the browser.
  function stateText() {
    return JSON.stringify({ preset: currentPreset(), export: exportRequestObject() });
  }
  // A link is outside input: it is checked whole, by the program, before any
  // control changes. Undo and Redo step back to states the controls held,
  // a cycle typed out of range among them: those come back as they were,
  // the export refused as it was then.
  function applyState(text, { ownState = false } = {}) {
    const state = JSON.parse(text);
    const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);
    if (!isObject(state) || !isObject(state.preset) || !isObject(state.export) ||
      !isObject(state.export.options)) {
      throw new Error('it holds no preset and export');
    }
    const presetText = JSON.stringify(state.preset);
    const exportText = JSON.stringify(state.export);
    // The exporter's own checks, the loop against the link's own cycle among
    // them, before anything changes.
    const refused = session.linkProblem(presetText, exportText);
    if (refused && !ownState) throw new Error(pageWords(refused));
    session.useExport(exportText);
    const error = session.loadPresetFile('link.json', new TextEncoder().encode(presetText));
    if (error) throw new Error(error);
    session.restart();
    presetToControls();
    requestToControls(state.export);
    session.useExport(exportRequest());
  }
  const undoStates = [];
  const redoStates = [];
  let shownState = '';
  let shownPreset = '';
  // After every change the page makes: the loop and trim the next saved
  // preset holds, the link, undo, the gallery's choice and the loop measure.
  let appliedPreset = '';
  function changed(presetName) {
    // The gallery names the preset while the settings, palette, loop and
    // trim are still its own; export options beside them change no preset.
    const error = session.useExport(exportRequest());
    if (presetName) appliedPreset = session.presetJson();
    presetShown = presetName || (session.presetJson() === appliedPreset ? presetShown : '');
    const state = stateText();
    if (state !== shownState) {
      if (shownState) undoStates.push({ state: shownState, preset: shownPreset });
      redoStates.length = 0;
      shownState = state;
    }
    shownPreset = presetShown;
    showPresetName();
    showState();
    schedulePreview();
    return error;
  }
  function showState() {
    const url = `${location.href.split('#')[0]}#${encodeURIComponent(shownState)}`;
    try {
      history.replaceState(null, '', url);
    } catch (error) {
      // A browser that refuses: the link box still holds it.
    }
    byId('link').value = url;
    byId('undo').disabled = undoStates.length === 0;
    byId('redo').disabled = redoStates.length === 0;
  }
  function stepTo(from, to) {
    if (from.length === 0) return;
    const step = from[from.length - 1];
    try {
      applyState(step.state, { ownState: true });
    } catch (error) {
      showError(`Undo or Redo cannot restore that state: ${error.message}`);
      return;
    }
    from.pop();
    to.push({ state: shownState, preset: shownPreset });
    shownState = step.state;
    presetShown = step.preset;
    shownPreset = step.preset;
    showPresetName();
    showState();
    schedulePreview();
  }
  byId('undo').addEventListener('click', () => stepTo(undoStates, redoStates));
  byId('redo').addEventListener('click', () => stepTo(redoStates, undoStates));
  document.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== 'z') return;
    if (event.target.matches('input[type=text], input[type=number]')) return;
    event.preventDefault();
    if (event.shiftKey) stepTo(redoStates, undoStates);
    else stepTo(undoStates, redoStates);
  });
  byId('reset').addEventListener('click', () => {
    session.loadPresetFile('defaults.json', new TextEncoder().encode(defaultPreset));
    session.restart();
    presetToControls();
    requestToControls({ format: 'png', name: 'fire', cycle: exportTable.cycle.min,
      loop: currentPreset().loop.mode, options: {} });
    showInfo('Every setting and export option is back at its default.');
    changed();
  });
  const randomIn = (min, max) => min + Math.floor(Math.random() * (max - min + 1));
  byId('randomise').addEventListener('click', () => {
    const row = settingsTable.settings.find((r) => r.key === 'cycle.seed');
    act(session.setSetting(row.key, randomIn(row.min, row.max)), 'A new seed: the same fire, other sparks.');
    refreshSettings();
    changed();
  });
  // Small steps of the effect's own numbers: about a third of them (at
  // least one) move by up to a tenth of their range. The field, the cycle
  // and the seed stay.
  byId('mutate').addEventListener('click', () => {
    const preset = currentPreset();
    const rows = settingsTable.settings.filter((row) => row.kind === 'number' &&
      !row.key.startsWith('field.') && !row.key.startsWith('cycle.') && row.max > row.min);
    const chosen = rows.filter(() => Math.random() < 0.35);
    if (chosen.length === 0) chosen.push(rows[randomIn(0, rows.length - 1)]);
    for (const row of chosen) {
      const now = preset[row.key.split('.')[0]][row.key.split('.')[1]];
      const reach = Math.max(1, Math.round((row.max - row.min) / 10));
      let value = now;
      // A step that stays in range and changes something.
      for (let tries = 0; tries < 8 && value === now; tries += 1) {
        value = Math.min(row.max, Math.max(row.min, now + randomIn(-reach, reach)));
      }
      session.setSetting(row.key, value);
    }
    refreshSettings();
    showInfo('Mutated: a few settings moved a little. Undo takes it back.');
    changed();
  });
  byId('copy-link').addEventListener('click', async () => {
    const link = byId('link');
    link.hidden = false;
    link.select();
    try {
      await navigator.clipboard.writeText(link.value);
      showInfo('The link is copied: it holds the whole animation and its export.');
    } catch (error) {
      showInfo('Copy the link from the box beside the button: it holds the whole animation ' +
        'and its export.');
    }
  });

  // ---- the preview of the export: its own frames, as the files hold them,
  // at its rate, made by a worker from what Export would send it; the sheet
  // as it is laid out, reduced to fit; the files it writes.
  const previewCanvas = byId('preview');
  const previewContext = previewCanvas.getContext('2d');
  const sheetFit = 880;
  let previewTimer = 0;
  let previewWorker = null;
  let previewId = 0;
  let shown = null;
  let previewIndex = 0;
  let previewPlaying = true;
  let previewNextAt = 0;
  for (const factor of [1, 2, 3, 4, 6, 8]) byId('preview-zoom').add(new Option(`${factor}×`, factor));
  byId('preview-zoom').value = '2';
  function schedulePreview() {
    clearTimeout(previewTimer);
    previewTimer = setTimeout(requestPreview, 150);
  }
  let previewRequests = new Map();
  function requestPreview() {
    previewId += 1;
    previewRequests = new Map([[previewId, exportRequest()]]);
    if (!previewWorker) previewWorker = pageWorker(showPreview);
    previewWorker.postMessage({ kind: 'preview', id: previewId, fit: sheetFit,
      preset: session.presetJson(), request: exportRequest(),
      cycle: byId('export-cycle').value });
  }
  function showPreview(data) {
    if (data.id !== previewId || !data.preview) return;
    shown = data.preview;
    shown.request = previewRequests.get(data.id);
    byId('loop-jump').textContent = shown.error
      ? `Cannot export: ${pageWords(shown.error)}`
      : `Cycle ${byId('export-cycle').value}: ${shown.loopText}`;
    previewIndex = Math.min(previewIndex, Math.max(0, shown.count - 1));
    if (shown.playsOnce) previewIndex = 0;
    previewPlaying = true;
    previewNextAt = performance.now();
    Object.assign(byId('preview-frame'), { max: Math.max(0, shown.count - 1) });
    const transparent = exportRequestObject().options['--transparent'] === true;
    byId('preview-background-label').hidden = !transparent;
    showBackground();
    drawPreview();
    drawSheet();
    const files = Array.from(shown.files);
    const zipped = selectedFormat().kind === 'sequence';
    byId('export-files').textContent = files.length === 0 ? '' : zipped
      ? `Writes ${exportRequestObject().name}.zip, holding ${files.length} files: ${files[0]} … ${files.at(-1)}`
      : `Writes ${files.join(', ')}`;
  }
  function showBackground() {
    const stage = byId('preview-stage');
    const transparent = !byId('preview-background-label').hidden;
    const choice = transparent ? byId('preview-background').value : 'black';
    stage.classList.toggle('checks', choice === 'checks');
    stage.style.background = choice === 'colour' ? byId('preview-colour').value : '';
    byId('preview-colour').hidden = choice !== 'colour';
  }
  byId('preview-background').addEventListener('change', showBackground);
  byId('preview-colour').addEventListener('input', showBackground);
  function drawPreview() {
    const info = byId('preview-info');
    if (!shown || shown.count === 0) {
      previewContext.clearRect(0, 0, previewCanvas.width, previewCanvas.height);
      previewCanvas.dataset.frames = '0';
      byId('preview-trim').hidden = true;
      info.textContent = '';
      return;
    }
    const width = shown.width;
    const height = shown.height;
    const crop = shown.crop;
    const trimmed = crop.w !== shown.sourceWidth || crop.h !== shown.sourceHeight;
    // Tiled frames repeat as a level would place them; a trimmed one stands
    // where it was cut from, its rectangle outlined.
    const tiles = shown.tiles ? 3 : 1;
    const inPlace = trimmed && tiles === 1;
    const canvasWidth = inPlace ? shown.sourceWidth : width * tiles;
    const canvasHeight = inPlace ? shown.sourceHeight : height;
    if (previewCanvas.width !== canvasWidth || previewCanvas.height !== canvasHeight) {
      Object.assign(previewCanvas, { width: canvasWidth, height: canvasHeight });
    }
    const zoomBy = Number(byId('preview-zoom').value);
    previewCanvas.style.width = `${canvasWidth * zoomBy}px`;
    previewCanvas.style.height = `${canvasHeight * zoomBy}px`;
    const bytes = width * height * 4;
    const frame = new ImageData(
      new Uint8ClampedArray(shown.frames.buffer, previewIndex * bytes, bytes), width, height);
    previewContext.clearRect(0, 0, canvasWidth, canvasHeight);
    const x = inPlace ? crop.x : 0;
    const y = inPlace ? crop.y : 0;
    for (let tile = 0; tile < tiles; tile += 1) previewContext.putImageData(frame, x + tile * width, y);
    Object.assign(previewCanvas.dataset, { frames: shown.count, frame: previewIndex,
      frameX: x, frameY: y, frameWidth: width, frameHeight: height, tiles });
    const outline = byId('preview-trim');
    outline.hidden = !inPlace;
    Object.assign(outline.style, { left: `${x * zoomBy}px`, top: `${y * zoomBy}px`,
      width: `${width * zoomBy}px`, height: `${height * zoomBy}px` });
    byId('preview-frame').value = previewIndex;
    byId('preview-play').textContent = previewPlaying ? 'Pause export' : 'Play export';
    info.textContent = [`Export frame ${previewIndex + 1} of ${shown.count}`,
      `${shown.framesPerSecond} fps`, shown.playsOnce ? 'plays once' : 'loops',
      trimmed ? `trimmed to ${width} × ${height} at ${crop.x}, ${crop.y} of ` +
        `${shown.sourceWidth} × ${shown.sourceHeight}` : `${width} × ${height}`,
      tiles > 1 ? 'tiled 3 × 1 (the edges join)' : ''].filter((part) => part).join(' · ');
  }
  function drawSheet() {
    const figure = byId('sheet-figure');
    figure.hidden = !shown || !shown.sheet;
    if (figure.hidden) return;
    const sheet = shown.sheet;
    const sheetCanvas = byId('preview-sheet');
    Object.assign(sheetCanvas, { width: sheet.width, height: sheet.height });
    sheetCanvas.getContext('2d').putImageData(
      new ImageData(new Uint8ClampedArray(sheet.rgba.buffer), sheet.width, sheet.height), 0, 0);
    byId('sheet-caption').textContent = `The sheet, ${sheet.fullWidth} × ${sheet.fullHeight} px` +
      (sheet.reduction > 1 ? `, shown at 1/${sheet.reduction}` : '');
  }
  function previewTick(now) {
    if (!shown || shown.count === 0 || !previewPlaying || now < previewNextAt) return;
    const duration = 1000 / shown.framesPerSecond;
    previewNextAt = Math.max(previewNextAt + duration, now - duration);
    // A one-shot stops on its last frame, as the files say it plays.
    if (shown.playsOnce && previewIndex === shown.count - 1) {
      previewPlaying = false;
    } else {
      previewIndex = (previewIndex + 1) % shown.count;
    }
    drawPreview();
  }
  byId('preview-play').addEventListener('click', () => {
    previewPlaying = !previewPlaying;
    if (previewPlaying && shown && shown.playsOnce && previewIndex === shown.count - 1) previewIndex = 0;
    previewNextAt = performance.now();
    drawPreview();
  });
  byId('preview-step').addEventListener('click', () => {
    if (!shown || shown.count === 0) return;
    previewPlaying = false;
    previewIndex = (previewIndex + 1) % shown.count;
    drawPreview();
  });
  byId('preview-frame').addEventListener('input', () => {
    previewPlaying = false;
    previewIndex = Number(byId('preview-frame').value);
    drawPreview();
  });
  byId('preview-zoom').addEventListener('change', drawPreview);
  function download(file) {
    const url = URL.createObjectURL(new Blob([file.bytes], { type: file.mimeType }));
    const link = Object.assign(document.createElement('a'), { href: url, download: file.name });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // ---- exports run in a worker made of this same script, so the animation
  // plays on; Cancel ends the worker, and the next export starts a new one.
  let worker = null;
  let jobId = 0;
  let exporting = null;
  function pageWorker(onMessage) {
    const url = URL.createObjectURL(new Blob([pageScript], { type: 'text/javascript' }));
    const made = new Worker(url);
    URL.revokeObjectURL(url);
    made.onmessage = (event) => onMessage(event.data);
    made.onerror = (event) => {
      event.preventDefault();
      if (exporting) endExport();
      showError(`The page's worker stopped: ${event.message}`);
    };
    return made;
  }
  function exportWorker() {
    if (!worker) {
      worker = pageWorker((data) => {
        if (!exporting || data.id !== exporting.id) return;
        if (data.progress) showProgress(data.progress);
        else finishExport(data.result);
      });
    }
    return worker;
  }
  function showProgress(progress) {
    const bar = byId('export-progress');
    bar.max = Math.max(1, progress.total);
    bar.value = progress.done;
    bar.title = `${progress.what}: ${progress.done} of ${progress.total}`;
  }
  function endExport() {
    exporting = null;
    byId('export-progress').hidden = true;
    byId('export-cancel').hidden = true;
    byId('export-run').disabled = false;
  }
  function finishExport(result) {
    const cycle = exporting.cycle;
    endExport();
    if (!act(result.error ? `Export failed, no files were written: ${result.error}` : '')) return;
    for (const file of result.files) download(file);
    byId('loop-jump').textContent = `Cycle ${cycle}: ${result.loopText}`;
    showInfo(`Export: files written: ${result.files.length}\n` +
      result.files.map((file) => file.name).join('\n'));
  }
  byId('export-run').addEventListener('click', () => {
    jobId += 1;
    exporting = { id: jobId, cycle: byId('export-cycle').value };
    byId('export-run').disabled = true;
    Object.assign(byId('export-progress'), { hidden: false, value: 0 });
    byId('export-cancel').hidden = false;
    show('', '');
    exportWorker().postMessage({ kind: 'export', id: jobId, preset: session.presetJson(),
      request: exportRequest() });
  });
  byId('export-cancel').addEventListener('click', () => {
    if (worker) worker.terminate();
    worker = null;
    endExport();
    showInfo('Export cancelled: no files were written.');
  });
  byId('export-note').textContent =
    'Exports render the chosen cycle from a fresh start, as torvelin-render --cycle does: ' +
    'the same settings give the desktop renderer\'s bytes. PNG frames come as one zip.';

  // ---- the start: the link's state, else the campfire preset.
  let startError = '';
  if (location.hash.length > 1) {
    try {
      applyState(decodeURIComponent(location.hash.slice(1)));
    } catch (error) {
      startError = `The link's settings cannot be used, so the page starts on a preset: ${error.message}`;
      location.hash = '';
    }
  }
  if (location.hash.length > 1) {
    shownState = stateText();
    presetShown = '';
  } else {
    session.applyBuiltinPreset('campfire');
    session.restart();
    presetToControls();
    presetShown = 'campfire';
    session.useExport(exportRequest());
    appliedPreset = session.presetJson();
    shownState = stateText();
  }
  shownPreset = presetShown;
  if (startError) showError(startError);
  showPresetName();
  showState();
  refreshExportControls();
  schedulePreview();
  drawFrame();
  document.body.dataset.ready = 'true';
  window.torvelinPage = { framesShown: () => framesShown, state: () => shownState,
    // Whether the preview on show is that of the export the controls ask for.
    previewReady: () => shown !== null && shown.request === exportRequest() };
  window.requestAnimationFrame(tick);
}
