// The page: controls built from the program's own tables, the live
// animation on a canvas, files in and out. Everything the program decides
// (ranges, rules, messages, file formats) comes from the WebAssembly
// session; this file only wires it to the page. Debian 12's emscripten
// optimiser loses destructuring patterns in loops and parameters: none here.
'use strict';

Module['onRuntimeInitialized'] = function startPage() {
  const session = new Module.Session();
  const settingsTable = JSON.parse(Module.settingsTableJson());
  const exportTable = JSON.parse(Module.exportTableJson());
  const byId = (id) => document.getElementById(id);
  const canvas = byId('animation');
  const context = canvas.getContext('2d');
  const message = byId('message');
  let paused = false;
  let halted = false;
  let framesShown = 0;

  // ---- messages: errors stay until the next action; the animation goes on.
  function show(text, kind) {
    message.textContent = text;
    message.className = kind;
    message.hidden = text === '';
  }
  const showError = (text) => show(text, 'error');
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
      } catch (error) {
        halted = true;
        showError(`The animation stopped: ${error}`);
      }
      const duration = session.frameDurationMs();
      // Late frames are not made up in a burst.
      nextFrameAt = Math.max(nextFrameAt + duration, now - duration);
    }
    window.requestAnimationFrame(tick);
  }
  byId('pause').addEventListener('click', () => {
    paused = !paused;
    byId('pause').textContent = paused ? 'Play' : 'Pause';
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
    // A flag that switches something off ("--no-sparks") names the opposite
    // of its on/off setting.
    const text = row.kind === 'toggle' && !row.flagTurns ? `${capital(group)} on` : capital(row.help);
    const caption = document.createElement('span');
    caption.textContent = text;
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
      act(session.setSetting(row.key, value));
      refreshSettings();
      schedulePreview();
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
      act(session.choosePalette(name));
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
    schedulePreview();
  }
  byId('palette-stops-apply').addEventListener('click', () => {
    act(session.setColorStops(byId('palette-stops').value));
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
    }
  }
  async function loadPresetFile(file) {
    const bytes = await readBounded(file, settingsTable.maxPresetBytes);
    if (act(session.loadPresetFile(file.name, bytes), `Preset loaded: ${file.name}`)) {
      presetApplied();
    }
  }
  byId('palette-file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) loadPaletteFile(file);
  });

  // ---- presets.
  for (const name of settingsTable.presets) byId('preset-list').add(new Option(name, name));
  function presetApplied() {
    refreshSettings();
    refreshPalette();
    // The next export starts from the preset's way of ending and trimming.
    const preset = currentPreset();
    byId('export-loop').value = preset.loop.mode;
    byId('export-crossfade').value = preset.loop.crossfadeFrames;
    optionControls.get('--trim').input.checked = preset.trim.enabled;
    optionControls.get('--trim-margin').input.value = preset.trim.margin;
    refreshExportControls();
  }
  byId('preset-apply').addEventListener('click', () => {
    const name = byId('preset-list').value;
    if (act(session.applyBuiltinPreset(name), `Preset applied: ${name}`)) presetApplied();
  });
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
      input.value = row.default;
    } else {
      input = document.createElement('input');
      if (row.kind === 'toggle') {
        input.type = 'checkbox';
        input.checked = row.default;
      } else if (row.kind === 'number') {
        Object.assign(input, { type: 'number', min: row.min, max: row.max });
        // A default outside the range has a meaning of its own: left empty.
        if (row.default >= row.min && row.default <= row.max) input.value = row.default;
        else {
          input.placeholder = 'auto';
          input.title = `Empty: ${row.defaultText || 'automatic'}`;
        }
      } else {
        input.type = 'text';
        input.value = row.default;
      }
    }
    input.id = `export-option-${row.control}`;
    input.dataset.flag = row.flag;
    input.dataset.default = row.default;
    label.htmlFor = input.id;
    label.title = `${capital(row.help)} (${row.flag})`;
    input.addEventListener('change', () => {
      refreshExportControls();
      schedulePreview();
    });
    byId('export-options').append(label, input);
    optionControls.set(row.flag, { row, input, label });
  }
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
  function exportRequest() {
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
    return JSON.stringify(request);
  }
  for (const id of ['export-format', 'export-cycle', 'export-loop', 'export-crossfade']) {
    byId(id).addEventListener('change', () => {
      refreshExportControls();
      schedulePreview();
    });
  }
  byId('export-crossfade').value = currentPreset().loop.crossfadeFrames;

  // The loop jump of what Export would write, measured before exporting.
  let previewTimer = 0;
  function schedulePreview() {
    clearTimeout(previewTimer);
    previewTimer = setTimeout(showPreview, 250);
  }
  function showPreview() {
    const preview = session.previewExport(exportRequest());
    byId('loop-jump').textContent = preview.error
      ? `Cannot export: ${preview.error}`
      : `Cycle ${byId('export-cycle').value}: ${preview.loopText}`;
  }
  function download(file) {
    const url = URL.createObjectURL(new Blob([file.bytes], { type: file.mimeType }));
    const link = Object.assign(document.createElement('a'), { href: url, download: file.name });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }
  byId('export-run').addEventListener('click', () => {
    const result = session.exportFiles(exportRequest());
    if (!act(result.error ? `Export failed, no files were written: ${result.error}` : '')) return;
    // One at a time: Chromium drops downloads started all at once.
    result.files.forEach((file, index) => setTimeout(() => download(file), index * 150));
    byId('loop-jump').textContent = `Cycle ${byId('export-cycle').value}: ${result.loopText}`;
    showInfo(`Export: files written: ${result.files.length}\n` +
      result.files.map((file) => file.name).join('\n'));
  });
  byId('export-note').textContent =
    'Exports render the chosen cycle from a fresh start, as torvelin-render --cycle does: ' +
    'the same settings give the desktop renderer\'s bytes. PNG frames come as one download ' +
    'per frame (the browser may ask to allow several downloads).';

  refreshSettings();
  refreshPalette();
  refreshExportControls();
  drawFrame();
  document.body.dataset.ready = 'true';
  window.torvelinPage = { framesShown: () => framesShown };
  window.requestAnimationFrame(tick);
};
