// The benchmark page: times the engine and whole frames for the settings
// the native benchmarks use, and leaves the figures in the page (and as
// JSON in body[data-results]) for scripts/bench-web to compare with native.
'use strict';

Module['onRuntimeInitialized'] = function runBenchmarks() {
  // Batches of frames until `seconds` have passed; the median batch's time
  // per frame, so a pause of the machine does not count.
  function timePerFrame(run, framesPerBatch, seconds) {
    run(framesPerBatch);  // warm up
    const perFrame = [];
    const end = performance.now() + seconds * 1000;
    let frames = 0;
    while (performance.now() < end || perFrame.length < 5) {
      const start = performance.now();
      run(framesPerBatch);
      perFrame.push((performance.now() - start) / framesPerBatch);
      frames += framesPerBatch;
    }
    perFrame.sort((a, b) => a - b);
    return { ms: perFrame[Math.floor(perFrame.length / 2)], frames };
  }
  // Batches of about 10 ms: the browser's clock counts in steps of 0.1 ms
  // (performance.now() outside a cross-origin isolated page), which a short
  // batch would round by more than the differences being measured.
  const cases = [
    { name: 'defaults', batch: 1000, seconds: 1 },
    { name: 'heaviest-256', batch: 60, seconds: 3 },
  ];
  const results = {};
  const body = document.querySelector('#results tbody');
  for (const benchmarkCase of cases) {
    const name = benchmarkCase.name;
    const batch = benchmarkCase.batch;
    const seconds = benchmarkCase.seconds;
    const engine = new Module.EngineBenchmark(name);
    const engineTime = timePerFrame((n) => engine.runEngine(n), batch, seconds);
    engine.delete();
    // Whole frames: the engine, the palette and the RGBA copy for a canvas.
    const frames = new Module.EngineBenchmark(name);
    const frameTime = timePerFrame((n) => frames.runFrames(n), batch, seconds);
    frames.delete();
    results[name] = { engineMs: engineTime.ms, frameMs: frameTime.ms };
    const row = body.insertRow();
    for (const cell of [name, engineTime.ms.toFixed(3), frameTime.ms.toFixed(3), engineTime.frames]) {
      row.insertCell().textContent = String(cell);
    }
  }
  document.getElementById('state').textContent = 'Done.';
  document.body.dataset.results = JSON.stringify(results);
};
