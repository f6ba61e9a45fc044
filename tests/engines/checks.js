// Runs in the page: window.runCheck(engine, case) loads one exported sheet
// in Phaser 3 or PixiJS 8, checks what the engine parsed and compares what
// it drew with the reference frames. Returns {summary, errors}.
'use strict';

// Drawn over black, a colour may differ from the reference by this much per
// channel: straight alpha composited back (one level) plus blending rounding.
const kTolerance = 2;

function urlOf(testCase, file) {
  return `/exports/${testCase.name}/${file}`;
}

// The export's sheet and metadata are s.png and s.json unless the case names
// another title (the README's exports are fire.*), which is also the
// animation's name.
function titleOf(testCase) {
  return testCase.file || 's';
}

// What the engine draws over: black, or the case's background [r, g, b].
function backgroundOf(testCase) {
  return testCase.background || [0, 0, 0];
}

function cssColour([r, g, b]) {
  return `rgb(${r}, ${g}, ${b})`;
}

// Frame names, rectangles, the whole frame's size and the anchor (if any) in
// order, from either metadata layout.
function framesOf(json) {
  if (json.textures) return json.textures.flatMap((t) => framesOf(t));
  if (Array.isArray(json.frames)) {
    return json.frames.map((f) => ({ name: f.filename, rect: f.frame, source: f.sourceSize,
      anchor: f.anchor }));
  }
  return Object.entries(json.frames).map(([name, f]) => ({ name, rect: f.frame,
    source: f.sourceSize, anchor: f.anchor }));
}

// Where sample i is placed so that its whole frame covers cell i: the cell's
// corner, or with an anchor the anchor's point of the cell, which the engine
// must then take for the sprite's position.
function placeOf(frame, i) {
  const { w, h } = frame.source;
  const anchor = frame.anchor || { x: 0, y: 0 };
  return [i * w + anchor.x * w, anchor.y * h];
}

// Frames 0, 1, the middle one and the last.
function sampleIndices(count) {
  return [...new Set([0, 1, Math.floor(count / 2), count - 1])].filter((k) => k < count);
}

function loadImage(url) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(`cannot load ${url}`));
    image.src = url;
  });
}

function pixelsOf(source, width, height) {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  context.fillStyle = '#000';
  context.fillRect(0, 0, width, height);
  context.drawImage(source, 0, 0);
  return context.getImageData(0, 0, width, height).data;
}

async function referenceFrame(testCase, k, width, height) {
  // As many digits as the largest index, as the exporter numbers files.
  const digits = String(testCase.frames - 1).length;
  const file = `ref/f_${String(k).padStart(digits, '0')}.png`;
  return pixelsOf(await loadImage(urlOf(testCase, file)), width, height);
}

// Compares sample i of the drawn row (frames side by side) with its frame
// over the case's background: a transparent export's pixel lets the
// background through as much as its brightest channel leaves dark, so over
// colour B the frame's colour F shows as F + (1 - max(F) / 255) B (over black,
// F itself).
async function compareDrawn(testCase, drawn, indices, w, h, engine, errors) {
  const background = backgroundOf(testCase);
  const rowWidth = w * indices.length;
  for (let i = 0; i < indices.length; ++i) {
    const k = indices[i];
    const reference = await referenceFrame(testCase, k, w, h);
    let bad = 0;
    let first = '';
    let lit = 0;
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        const r = (y * w + x) * 4;
        const d = (y * rowWidth + i * w + x) * 4;
        if (reference[r] + reference[r + 1] + reference[r + 2] > 0) ++lit;
        const through = testCase.transparent
          ? 1 - Math.max(reference[r], reference[r + 1], reference[r + 2]) / 255 : 0;
        const expected = [0, 1, 2].map((c) => reference[r + c] + through * background[c]);
        for (let c = 0; c < 3; ++c) {
          if (Math.abs(expected[c] - drawn[d + c]) > kTolerance) {
            if (bad === 0) {
              first = `(${x}, ${y}) drawn ${drawn.slice(d, d + 3)} expected ${
                expected.map(Math.round)}`;
            }
            ++bad;
            break;
          }
        }
      }
    }
    if (bad > 0) errors.push(`${engine} frame ${k}: ${bad} of ${w * h} pixels differ, first ${first}`);
    // Over a colour, an unlit frame must show only that colour: no black box.
    if (lit === 0 && !testCase.background) {
      errors.push(`frame ${k}: the reference is all black, a useless check`);
    }
  }
}

function sameRect(a, b) {
  return a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h;
}

async function checkPhaser(testCase, loader, renderType) {
  const aseprite = loader === 'aseprite';
  const title = titleOf(testCase);
  const json = await (await fetch(urlOf(testCase, `${title}.json`))).json();
  const expected = framesOf(json);
  const errors = [];
  // Trimmed frames are drawn where the whole frame would be.
  const { w, h } = expected[0].source;
  const indices = sampleIndices(expected.length);
  const key = `${testCase.name}-${loader}`;
  const parsed = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('Phaser did not finish in 20 s')), 20000);
    const game = new Phaser.Game({
      type: renderType,
      width: w * indices.length,
      height: h,
      backgroundColor: cssColour(backgroundOf(testCase)),
      banner: false,
      audio: { noAudio: true },
      render: { pixelArt: true, antialias: false, preserveDrawingBuffer: true },
      scene: {
        preload() {
          const [png, data] = [urlOf(testCase, `${title}.png`), urlOf(testCase, `${title}.json`)];
          if (loader === 'aseprite') {
            this.load.aseprite(key, png, data);
          } else if (loader === 'multiatlas') {
            this.load.multiatlas(key, data, `/exports/${testCase.name}/`);
          } else {
            this.load.atlas(key, png, data);
          }
        },
        create() {
          const texture = this.textures.get(key);
          const names = texture.getFrameNames();
          const rects = names.map((name) => {
            const f = texture.get(name);
            return { name, rect: { x: f.cutX, y: f.cutY, w: f.cutWidth, h: f.cutHeight },
              pivot: f.customPivot ? { x: f.pivotX, y: f.pivotY } : undefined };
          });
          let animation;
          if (aseprite) {
            const created = this.anims.createFromAseprite(key);
            animation = created.find((a) => a.key === json.meta.frameTags[0].name);
          } else {
            animation = this.anims.create({
              key: `${key}-loop`,
              frames: this.anims.generateFrameNames(key),
              frameRate: json.meta.frameRate,
              repeat: -1,
            });
          }
          const animationFrames = animation ? animation.frames.map((f) => f.textureFrame) : [];
          indices.forEach((k, i) => {
            // An anchored frame keeps the origin its metadata gives.
            const image = this.add.image(...placeOf(expected[k], i), key, expected[k].name);
            if (!expected[k].anchor) image.setOrigin(0, 0);
          });
          // A sprite playing the loop, offscreen: which frames it shows.
          const shown = new Set();
          const player = this.add.sprite(-10 * w, 0, key);
          if (animation) {
            player.on('animationupdate', () => shown.add(player.frame.name));
            player.play(animation.key);
            shown.add(player.frame.name);
          }
          const drawnRow = new Promise((done) => {
            this.game.renderer.snapshot((image) => done(image));
          });
          const started = performance.now();
          const waitForLoop = () => {
            // Time for the whole loop and then some.
            const patience = 3000 + (2000 * expected.length) / json.meta.frameRate;
            if (shown.size >= expected.length || performance.now() - started > patience) {
              drawnRow.then((image) => {
                const drawn = pixelsOf(image, w * indices.length, h);
                const sizes = texture.source.map((source) => ({ w: source.width, h: source.height }));
                clearTimeout(timer);
                game.destroy(true);
                resolve({ rects, animationFrames, shown: [...shown], drawn, sizes,
                  renderer: game.config.renderType });
              });
            } else {
              setTimeout(waitForLoop, 50);
            }
          };
          waitForLoop();
        },
      },
    });
  });
  if (parsed.rects.length !== expected.length) {
    errors.push(`parsed ${parsed.rects.length} frames, expected ${expected.length}`);
  }
  for (const e of expected) {
    const got = parsed.rects.find((r) => r.name === e.name);
    if (!got) errors.push(`frame "${e.name}" missing`);
    else if (!sameRect(got.rect, e.rect)) {
      errors.push(`frame "${e.name}" at ${JSON.stringify(got.rect)}, expected ${JSON.stringify(e.rect)}`);
    } else if (JSON.stringify(got.pivot) !== JSON.stringify(e.anchor)) {
      errors.push(`frame "${e.name}" pivot ${JSON.stringify(got.pivot)}, expected ${JSON.stringify(e.anchor)}`);
    }
  }
  const sizes = (json.textures || [json.meta]).map((t) => t.size);
  if (JSON.stringify(parsed.sizes) !== JSON.stringify(sizes)) {
    errors.push(`pictures ${JSON.stringify(parsed.sizes)}, metadata says ${JSON.stringify(sizes)}`);
  }
  const order = expected.map((e) => e.name).join(',');
  if (parsed.animationFrames.join(',') !== order) {
    errors.push(`animation frames ${parsed.animationFrames.join(',')}, expected ${order}`);
  }
  if (parsed.shown.length !== expected.length) {
    errors.push(`playing the loop showed ${parsed.shown.length} distinct frames of ${expected.length}`);
  }
  if (parsed.renderer !== renderType) errors.push(`Phaser chose renderer ${parsed.renderer}`);
  await compareDrawn(testCase, parsed.drawn, indices, w, h, 'Phaser', errors);
  return {
    summary: `${parsed.rects.length} frames, ${parsed.animationFrames.length}-frame animation, ` +
      `${parsed.shown.length} distinct frames played, renderer ${parsed.renderer === Phaser.WEBGL ? 'WebGL' : 'Canvas'}`,
    errors,
  };
}

async function checkPixi(testCase) {
  const title = titleOf(testCase);
  const url = urlOf(testCase, `${title}.json`);
  const json = await (await fetch(url)).json();
  const expected = framesOf(json);
  const errors = [];
  const { w, h } = expected[0].source;
  const indices = sampleIndices(expected.length);
  const app = new PIXI.Application();
  await app.init({ width: w * indices.length, height: h,
    background: cssColour(backgroundOf(testCase)), preference: 'webgl', antialias: false,
    preserveDrawingBuffer: true });
  try {
    const sheet = await PIXI.Assets.load(url);
    sheet.textureSource.scaleMode = 'nearest';
    const names = Object.keys(sheet.textures);
    if (names.length !== expected.length) {
      errors.push(`parsed ${names.length} textures, expected ${expected.length}`);
    }
    for (const e of expected) {
      const texture = sheet.textures[e.name];
      if (!texture) {
        errors.push(`texture "${e.name}" missing`);
        continue;
      }
      const f = texture.frame;
      const got = { x: f.x, y: f.y, w: f.width, h: f.height };
      if (!sameRect(got, e.rect) || texture.width !== e.source.w || texture.height !== e.source.h) {
        errors.push(`texture "${e.name}" frame ${JSON.stringify(got)} size ${texture.width} x ${
          texture.height}, expected ${JSON.stringify(e.rect)}`);
      }
      const { x, y } = texture.defaultAnchor || { x: 0, y: 0 };
      const anchor = { x, y };
      if (JSON.stringify(anchor) !== JSON.stringify(e.anchor || { x: 0, y: 0 })) {
        errors.push(`texture "${e.name}" anchor ${JSON.stringify(anchor)}, expected ${JSON.stringify(e.anchor)}`);
      }
    }
    // The one animation is named after the export: s.png's is "s".
    const loop = sheet.animations[title] || [];
    if (Object.keys(sheet.animations).join() !== title || loop.length !== expected.length ||
        loop.some((texture, i) => texture !== sheet.textures[expected[i].name])) {
      errors.push(`animation "${title}" has ${loop.length} textures, expected the ${expected.length} frames in order`);
    }
    const animated = new PIXI.AnimatedSprite(loop);
    if (animated.totalFrames !== expected.length) {
      errors.push(`AnimatedSprite has ${animated.totalFrames} frames`);
    }
    indices.forEach((k, i) => {
      // A sprite takes its texture's anchor, which the metadata gives.
      const sprite = new PIXI.Sprite(sheet.textures[expected[k].name]);
      sprite.position.set(...placeOf(expected[k], i));
      app.stage.addChild(sprite);
    });
    app.renderer.render(app.stage);
    const drawn = pixelsOf(app.canvas, w * indices.length, h);
    await compareDrawn(testCase, drawn, indices, w, h, 'PixiJS', errors);
    await PIXI.Assets.unload(url);
    return {
      summary: `${names.length} textures of ${expected[0].rect.w} x ${expected[0].rect.h}, ` +
        `animation of ${loop.length}, renderer ${app.renderer.name}`,
      errors,
    };
  } finally {
    app.destroy(true);
  }
}

// Above this the join of copies side by side shows, as the renderer says.
const kVisibleEdgeJump = 1.3;

// The mean absolute difference over every channel between drawn columns a
// and b, over every row.
function meanColumnDifference(pixels, rowWidth, height, a, b) {
  let sum = 0;
  for (let y = 0; y < height; ++y) {
    for (let c = 0; c < 3; ++c) {
      sum += Math.abs(pixels[(y * rowWidth + a) * 4 + c] - pixels[(y * rowWidth + b) * 4 + c]);
    }
  }
  return sum / (3 * height);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Every frame of a sheet made to tile, three copies side by side, one frame
// per row. Each copy must be the frame; across each join, the drawn columns
// must differ no more than the frame's own neighbouring columns do (the edge
// jump, the difference across the join against their median difference),
// and by the measure the renderer reported for the same frames.
async function checkPixiTiled(testCase) {
  const kCopies = 3;
  const url = urlOf(testCase, 's.json');
  const json = await (await fetch(url)).json();
  const expected = framesOf(json);
  const errors = [];
  const { w, h } = expected[0].rect;
  const rowWidth = kCopies * w;
  const height = h * expected.length;
  const app = new PIXI.Application();
  await app.init({ width: rowWidth, height, background: '#000000', preference: 'webgl',
    antialias: false, preserveDrawingBuffer: true });
  try {
    const sheet = await PIXI.Assets.load(url);
    sheet.textureSource.scaleMode = 'nearest';
    expected.forEach((e, k) => {
      for (let copy = 0; copy < kCopies; ++copy) {
        const sprite = new PIXI.Sprite(sheet.textures[e.name]);
        sprite.x = copy * w;
        sprite.y = k * h;
        app.stage.addChild(sprite);
      }
    });
    app.renderer.render(app.stage);
    const drawn = pixelsOf(app.canvas, rowWidth, height);
    // Each copy of each frame, against the frame.
    let badCopies = 0;
    for (let k = 0; k < expected.length; ++k) {
      const reference = await referenceFrame(testCase, k, w, h);
      for (let copy = 0; copy < kCopies; ++copy) {
        let bad = 0;
        for (let y = 0; y < h; ++y) {
          for (let x = 0; x < w; ++x) {
            const r = (y * w + x) * 4;
            const d = ((k * h + y) * rowWidth + copy * w + x) * 4;
            for (let c = 0; c < 3; ++c) {
              if (Math.abs(reference[r + c] - drawn[d + c]) > kTolerance) ++bad;
            }
          }
        }
        if (bad > 0) {
          ++badCopies;
          if (badCopies <= 3) errors.push(`frame ${k} copy ${copy}: ${bad} channels differ`);
        }
      }
    }
    const steps = [];
    for (let x = 1; x < w; ++x) steps.push(meanColumnDifference(drawn, rowWidth, height, x - 1, x));
    const typical = median(steps);
    const reported = Number((/edge jump ([0-9.]+)/.exec(testCase.report) || [])[1]);
    if (!Number.isFinite(reported)) errors.push(`no edge jump in the report: ${testCase.report}`);
    if (typical === 0) errors.push('no column differs from its neighbour: a useless check');
    const joins = [];
    for (let copy = 1; copy < kCopies; ++copy) {
      const across = meanColumnDifference(drawn, rowWidth, height, copy * w - 1, copy * w);
      // The frame's own edge columns, as they meet when tiled.
      const own = meanColumnDifference(drawn, rowWidth, height, w - 1, 0);
      const jump = across / typical;
      joins.push(jump.toFixed(2));
      if (Math.abs(across - own) > kTolerance) {
        errors.push(`join ${copy}: ${across.toFixed(2)} across it, ${own.toFixed(2)} between the frame's own edge columns`);
      }
      if (jump > kVisibleEdgeJump) errors.push(`join ${copy}: edge jump ${jump.toFixed(2)} shows`);
      if (Math.abs(jump - reported) > 0.02) {
        errors.push(`join ${copy}: edge jump ${jump.toFixed(2)}, the renderer reported ${reported}`);
      }
    }
    await PIXI.Assets.unload(url);
    return {
      summary: `${expected.length} frames x ${kCopies} copies of ${w} x ${h}, edge jumps ${
        joins.join(', ')} (renderer ${reported})`,
      errors,
    };
  } finally {
    app.destroy(true);
  }
}

// Draws frames 0, 1, the middle and the last of the untrimmed sheet in the
// top row and of the trimmed one in the bottom row, each centred on its cell
// (origin or anchor 0.5, as sprites are usually placed), in Phaser or
// PixiJS. Returns the RGBA pixels, w, h and the sample count.
async function drawTrimPair(engine, renderType) {
  const folder = '/exports/trim_pair/';
  const whole = framesOf(await (await fetch(`${folder}whole.json`)).json());
  const { w, h } = whole[0].source;
  const indices = sampleIndices(whole.length);
  const width = w * indices.length;
  const place = (i, row) => [i * w + w / 2, row * h + h / 2];
  if (engine === 'pixi') {
    const app = new PIXI.Application();
    await app.init({ width, height: 2 * h, background: '#000000', preference: 'webgl',
      antialias: false, preserveDrawingBuffer: true });
    try {
      const sheets = [await PIXI.Assets.load(`${folder}whole.json`),
        await PIXI.Assets.load(`${folder}trimmed.json`)];
      sheets.forEach((sheet, row) => {
        sheet.textureSource.scaleMode = 'nearest';
        indices.forEach((k, i) => {
          const sprite = new PIXI.Sprite(sheet.textures[whole[k].name]);
          sprite.anchor.set(0.5);
          sprite.position.set(...place(i, row));
          app.stage.addChild(sprite);
        });
      });
      app.renderer.render(app.stage);
      const drawn = pixelsOf(app.canvas, width, 2 * h);
      await PIXI.Assets.unload([`${folder}whole.json`, `${folder}trimmed.json`]);
      return { drawn, w, h, count: indices.length, renderer: app.renderer.name };
    } finally {
      app.destroy(true);
    }
  }
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('Phaser did not finish in 20 s')), 20000);
    const game = new Phaser.Game({
      type: renderType, width, height: 2 * h, backgroundColor: '#000000', banner: false,
      audio: { noAudio: true },
      render: { pixelArt: true, antialias: false, preserveDrawingBuffer: true },
      scene: {
        preload() {
          this.load.atlas('whole', `${folder}whole.png`, `${folder}whole.json`);
          this.load.atlas('trimmed', `${folder}trimmed.png`, `${folder}trimmed.json`);
        },
        create() {
          ['whole', 'trimmed'].forEach((key, row) => {
            indices.forEach((k, i) => this.add.image(...place(i, row), key, whole[k].name));
          });
          this.game.renderer.snapshot((image) => {
            const drawn = pixelsOf(image, width, 2 * h);
            clearTimeout(timer);
            const renderer = game.config.renderType === Phaser.WEBGL ? 'WebGL' : 'Canvas';
            game.destroy(true);
            resolve({ drawn, w, h, count: indices.length, renderer });
          });
        },
      },
    });
  });
}

// The trimmed sheet's frames must land on exactly the pixels of the whole
// ones.
async function checkTrimPair(engine, renderType) {
  const { drawn, w, h, count, renderer } = await drawTrimPair(engine, renderType);
  const errors = [];
  const width = w * count;
  let bad = 0;
  let lit = 0;
  let first = '';
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < width; ++x) {
      const top = (y * width + x) * 4;
      const bottom = ((y + h) * width + x) * 4;
      if (drawn[top] + drawn[top + 1] + drawn[top + 2] > 0) ++lit;
      for (let c = 0; c < 3; ++c) {
        if (drawn[top + c] !== drawn[bottom + c]) {
          if (bad === 0) {
            first = `(${x}, ${y}) trimmed ${drawn.slice(bottom, bottom + 3)} whole ${
              drawn.slice(top, top + 3)}`;
          }
          ++bad;
          break;
        }
      }
    }
  }
  if (bad > 0) errors.push(`${bad} of ${width * h} pixels differ, first ${first}`);
  if (lit === 0) errors.push('nothing drawn, a useless check');
  return { summary: `${count} frames of ${w} x ${h} drawn both ways, ${lit} lit pixels, ` +
    `renderer ${renderer}`, errors };
}

// Loads FOLDER/fire.png and .json with Phaser's Aseprite loader (one
// animation a tag) over black, draws each placed [frame name, x, y] with its
// corner there, and plays every animation on a sprite offscreen, repeating
// as repeatOf(key) says, adding its key to `wrapped` when it starts again and
// to `completed` when it ends; snapshots what is drawn and waits until
// done() (at most 10 s) and settleMs more. Returns the drawn pixels and, by
// animation, its [frame name, duration] in order.
function playAsepriteSheet({ key, folder, renderType, width, height, placed, repeatOf, wrapped,
  completed, done, settleMs = 0 }) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('Phaser did not finish in 20 s')), 20000);
    const game = new Phaser.Game({
      type: renderType, width, height, backgroundColor: '#000000', banner: false,
      audio: { noAudio: true },
      render: { pixelArt: true, antialias: false, preserveDrawingBuffer: true },
      scene: {
        preload() {
          this.load.aseprite(key, `${folder}fire.png`, `${folder}fire.json`);
        },
        create() {
          const animations = this.anims.createFromAseprite(key);
          const listed = Object.fromEntries(animations.map((a) => [a.key,
            a.frames.map((f) => [f.textureFrame, f.duration])]));
          for (const [frame, x, y] of placed) this.add.image(x, y, key, frame).setOrigin(0, 0);
          for (const animation of animations) {
            const player = this.add.sprite(-width, 0, key);
            player.on('animationrepeat', () => wrapped.add(animation.key));
            player.on('animationcomplete', () => completed.add(animation.key));
            player.play({ key: animation.key, repeat: repeatOf(animation.key) });
          }
          this.game.renderer.snapshot((image) => {
            const drawn = pixelsOf(image, width, height);
            const started = performance.now();
            const wait = () => {
              if (!done() && performance.now() - started < 10000) {
                setTimeout(wait, 50);
                return;
              }
              setTimeout(() => {
                clearTimeout(timer);
                game.destroy(true);
                resolve({ drawn, listed });
              }, settleMs);
            };
            wait();
          });
        },
      },
    });
  });
}

// The variants sheet (variants/fire.*): each variant's animation in Phaser
// (the Aseprite loader's one animation a tag) or PixiJS, its frames in
// order, played in a loop until it starts again; frames 0, 1, the middle and
// the last of each drawn in a row of their own and compared with the single
// export of the variant's seed (variants/vK/ref), and each variant's first
// frame unlike the others'.
async function checkVariants(engine, renderType) {
  const folder = '/exports/variants/';
  const json = await (await fetch(`${folder}fire.json`)).json();
  const names = Object.keys(json.animations);
  const frames = framesOf(json);
  const byName = Object.fromEntries(frames.map((f) => [f.name, f]));
  const { w, h } = frames[0].source;
  const errors = [];
  if (names.join() !== 'fire_0,fire_1,fire_2') errors.push(`animations ${names}`);
  const samples = sampleIndices(json.animations[names[0]].length);
  const width = w * samples.length;
  const height = h * names.length;
  const placed = []; // [frame entry, column, row]
  names.forEach((name, row) => samples.forEach((k, i) => {
    placed.push([byName[json.animations[name][k]], i, row]);
  }));
  let drawn;
  let parsed; // name -> frame names as the engine's animation lists them
  const wrapped = new Set();
  if (engine === 'pixi') {
    const app = new PIXI.Application();
    await app.init({ width, height, background: '#000000', preference: 'webgl',
      antialias: false, preserveDrawingBuffer: true });
    try {
      const sheet = await PIXI.Assets.load(`${folder}fire.json`);
      sheet.textureSource.scaleMode = 'nearest';
      const nameOf = new Map(Object.entries(sheet.textures).map(([n, t]) => [t, n]));
      parsed = Object.fromEntries(Object.entries(sheet.animations)
        .map(([name, textures]) => [name, textures.map((t) => nameOf.get(t))]));
      for (const [entry, i, row] of placed) {
        const sprite = new PIXI.Sprite(sheet.textures[entry.name]);
        sprite.position.set(i * w, row * h);
        app.stage.addChild(sprite);
      }
      app.renderer.render(app.stage);
      drawn = pixelsOf(app.canvas, width, height);
      const players = names.map((name) => {
        const player = new PIXI.AnimatedSprite(sheet.animations[name]);
        player.animationSpeed = json.meta.frameRate / 60;
        player.loop = json.meta.loop;
        player.onLoop = () => wrapped.add(name);
        player.play();
        return player;
      });
      const started = performance.now();
      // The players follow the shared ticker.
      while (wrapped.size < names.length && performance.now() - started < 10000) {
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      players.forEach((player) => player.destroy());
      await PIXI.Assets.unload(`${folder}fire.json`);
    } finally {
      app.destroy(true);
    }
  } else {
    let listed;
    ({ drawn, listed } = await playAsepriteSheet({
      key: 'variants', folder, renderType, width, height, placed: placed.map(([entry, i, row]) =>
        [entry.name, i * w, row * h]),
      repeatOf: () => -1, wrapped, completed: new Set(), done: () => wrapped.size === names.length,
    }));
    parsed = Object.fromEntries(Object.entries(listed).map(([name, entries]) =>
      [name, entries.map(([frame]) => frame)]));
  }
  for (const name of names) {
    if ((parsed[name] || []).join() !== json.animations[name].join()) {
      errors.push(`animation ${name}: frames ${(parsed[name] || []).join()}`);
    }
    if (!wrapped.has(name)) errors.push(`animation ${name} did not start again`);
  }
  const firsts = [];
  for (let v = 0; v < names.length; ++v) {
    const rowPixels = drawn.subarray(v * width * h * 4, (v + 1) * width * h * 4);
    const testCase = { name: `variants/v${v}`, frames: json.animations[names[v]].length,
      transparent: true };
    await compareDrawn(testCase, rowPixels, samples, w, h, `${engine} ${names[v]}`, errors);
    firsts.push((await referenceFrame(testCase, 0, w, h)).join());
  }
  if (new Set(firsts).size !== names.length) errors.push('two variants begin alike');
  return { summary: `${names.length} variants of ${json.animations[names[0]].length} frames, ` +
    `${wrapped.size} looping`, errors };
}

// The packed sheet (packed/fire.*) as both engines' checks read it: its
// metadata, the four presets' animations in order, which play once, the
// frames sampled from each (a one-shot's last frame is black: its samples
// end before it) and the size of the picture that draws them, a preset a row.
async function readPacked() {
  const folder = '/exports/packed/';
  const json = await (await fetch(`${folder}fire.json`)).json();
  const names = Object.keys(json.animations);
  const frames = framesOf(json);
  const byName = Object.fromEntries(frames.map((f) => [f.name, f]));
  const durations = Object.fromEntries(json.frames.map((f) => [f.filename, f.duration]));
  const { w, h } = frames[0].source;
  const errors = [];
  if (names.join() !== 'campfire,explosion,torch,candle') errors.push(`animations ${names}`);
  const once = new Set(json.meta.frameTags.filter((t) => t.repeat === '1').map((t) => t.name));
  if ([...once].join() !== 'explosion') errors.push(`played once: ${[...once]}`);
  const samples = Object.fromEntries(names.map((n) => [n,
    sampleIndices(json.animations[n].length - (once.has(n) ? 1 : 0))]));
  const columns = Math.max(...names.map((n) => samples[n].length));
  return { folder, json, names, byName, durations, w, h, errors, once, samples,
    width: w * columns, height: h * names.length };
}

// Compares the drawn row of preset `name` (row `row` of the picture) with
// its single export.
async function comparePackedRow(packed, drawn, name, row, engine) {
  const { json, w, h, samples, width, errors } = packed;
  const rowPixels = new Uint8ClampedArray(w * samples[name].length * h * 4);
  for (let y = 0; y < h; ++y) {
    const from = ((row * h + y) * width) * 4;
    rowPixels.set(drawn.subarray(from, from + w * samples[name].length * 4),
      y * w * samples[name].length * 4);
  }
  const testCase = { name: `packed/${name}`, frames: json.animations[name].length,
    transparent: true };
  await compareDrawn(testCase, rowPixels, samples[name], w, h, `${engine} ${name}`, errors);
}

// The packed sheet (packed/fire.*, four presets): in Phaser (the Aseprite
// loader's one animation a tag) each preset's animation, its frames in
// order, at its own frame durations; frames 0, 1, the middle and the last of
// each drawn in a row of their own at their place in the whole frame and
// compared with the preset's single export (packed/NAME/ref); each played as
// its tag says: the loops start again, the one-shot stops on its last frame.
async function checkPacked(renderType) {
  const packed = await readPacked();
  const { folder, json, names, byName, durations, w, h, errors, once, samples, width,
    height } = packed;
  const wrapped = new Set();
  const completed = new Set();
  const placed = names.flatMap((name, row) => samples[name].map((k, i) =>
    [byName[json.animations[name][k]].name, i * w, row * h]));
  const { drawn, listed: parsed } = await playAsepriteSheet({
    key: 'packed', folder, renderType, width, height, placed,
    // As the tags say: a loop repeats forever, a one-shot plays once.
    repeatOf: (key) => (once.has(key) ? 0 : -1), wrapped, completed,
    done: () => names.every((n) => (once.has(n) ? completed : wrapped).has(n)),
    // A little longer, for a one-shot that would start again.
    settleMs: 500,
  });
  for (const [row, name] of names.entries()) {
    const listed = (parsed[name] || []).map(([frame]) => frame);
    if (listed.join() !== json.animations[name].join()) {
      errors.push(`animation ${name}: frames ${listed.join()}`);
    }
    const timing = (parsed[name] || []).map(([frame, duration]) => duration === durations[frame]);
    if (timing.includes(false)) errors.push(`animation ${name}: durations differ from the metadata`);
    if (once.has(name)) {
      if (!completed.has(name)) errors.push(`one-shot ${name} did not stop`);
      if (wrapped.has(name)) errors.push(`one-shot ${name} started again`);
    } else if (!wrapped.has(name)) {
      errors.push(`animation ${name} did not start again`);
    }
    await comparePackedRow(packed, drawn, name, row, 'phaser');
  }
  return { summary: `${names.length} presets packed on ${json.meta.size.w} x ${
    json.meta.size.h}, ${wrapped.size} looping, ${completed.size} stopped`, errors };
}

// The packed sheet in PixiJS: each preset's animation lists its textures in
// order; frames 0, 1, the middle and the last of each, drawn in a row of
// their own, are the preset's single export; each plays as an AnimatedSprite
// at its own rate (one animationSpeed a sprite, from its frames' duration),
// the loops starting again and the one-shot (loop false) stopping on its
// last frame, onComplete called once.
async function checkPackedPixi() {
  const packed = await readPacked();
  const { folder, json, names, byName, durations, w, h, errors, once, samples, width,
    height } = packed;
  const rates = new Set(names.map((n) => durations[json.animations[n][0]]));
  if (rates.size < 2) errors.push('every animation has the same frame rate: a useless check');
  const wrapped = new Set();
  const completions = Object.fromEntries(names.map((n) => [n, 0]));
  const ends = {}; // name -> [playing, currentFrame] at the end
  let drawn;
  const app = new PIXI.Application();
  await app.init({ width, height, background: '#000000', preference: 'webgl',
    antialias: false, preserveDrawingBuffer: true });
  try {
    const sheet = await PIXI.Assets.load(`${folder}fire.json`);
    sheet.textureSource.scaleMode = 'nearest';
    for (const name of names) {
      const textures = sheet.animations[name] || [];
      const expected = json.animations[name].map((frame) => sheet.textures[frame]);
      if (textures.length !== expected.length || textures.some((t, i) => t !== expected[i])) {
        errors.push(`animation ${name}: ${textures.length} textures, expected its ${
          expected.length} frames in order`);
      }
    }
    names.forEach((name, row) => samples[name].forEach((k, i) => {
      // A trimmed texture draws at its place in the whole frame.
      const sprite = new PIXI.Sprite(sheet.textures[byName[json.animations[name][k]].name]);
      sprite.position.set(i * w, row * h);
      app.stage.addChild(sprite);
    }));
    app.renderer.render(app.stage);
    drawn = pixelsOf(app.canvas, width, height);
    const players = names.map((name) => {
      const player = new PIXI.AnimatedSprite(sheet.animations[name]);
      // Frames per tick at 60 ticks a second, the animation's own rate.
      player.animationSpeed = 1000 / durations[json.animations[name][0]] / 60;
      player.loop = !once.has(name);
      player.onLoop = () => wrapped.add(name);
      player.onComplete = () => { completions[name] += 1; };
      player.play();
      return [name, player];
    });
    const started = performance.now();
    const done = () => names.every((n) => (once.has(n) ? completions[n] > 0 : wrapped.has(n)));
    while (!done() && performance.now() - started < 10000) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    // A little longer, for a one-shot that would start again.
    await new Promise((resolve) => setTimeout(resolve, 500));
    for (const [name, player] of players) {
      ends[name] = [player.playing, player.currentFrame];
      if (Math.abs(player.animationSpeed * 60 - 1000 / durations[json.animations[name][0]]) >
          1e-9) {
        errors.push(`animation ${name}: speed ${player.animationSpeed}`);
      }
      player.destroy();
    }
    await PIXI.Assets.unload(`${folder}fire.json`);
  } finally {
    app.destroy(true);
  }
  for (const [row, name] of names.entries()) {
    const count = json.animations[name].length;
    if (once.has(name)) {
      if (completions[name] !== 1) errors.push(`one-shot ${name} completed ${completions[name]} times`);
      if (wrapped.has(name)) errors.push(`one-shot ${name} started again`);
      if (ends[name][0] || ends[name][1] !== count - 1) {
        errors.push(`one-shot ${name} ended playing ${ends[name][0]} at frame ${ends[name][1]}`);
      }
    } else if (!wrapped.has(name)) {
      errors.push(`animation ${name} did not start again`);
    }
    await comparePackedRow(packed, drawn, name, row, 'PixiJS');
  }
  return { summary: `${names.length} presets packed on ${json.meta.size.w} x ${
    json.meta.size.h}, at ${[...rates].map((ms) => Math.round(1000 / ms))} fps, ${
    wrapped.size} looping, ${Object.values(completions).reduce((a, b) => a + b)} stopped`, errors };
}

window.runCheck = async (engine, testCase) => {
  try {
    if (engine === 'phaserAtlas') return await checkPhaser(testCase, 'atlas', Phaser.WEBGL);
    if (engine === 'phaserAtlasCanvas') return await checkPhaser(testCase, 'atlas', Phaser.CANVAS);
    if (engine === 'phaserAseprite') return await checkPhaser(testCase, 'aseprite', Phaser.WEBGL);
    if (engine === 'phaserMultiatlas') return await checkPhaser(testCase, 'multiatlas', Phaser.WEBGL);
    if (engine === 'phaserMultiatlasCanvas') {
      return await checkPhaser(testCase, 'multiatlas', Phaser.CANVAS);
    }
    if (engine === 'phaserTrimPair') return await checkTrimPair('phaser', Phaser.WEBGL);
    if (engine === 'phaserTrimPairCanvas') return await checkTrimPair('phaser', Phaser.CANVAS);
    if (engine === 'pixiTrimPair') return await checkTrimPair('pixi');
    if (engine === 'pixiTiled') return await checkPixiTiled(testCase);
    if (engine === 'phaserVariants') return await checkVariants('phaser', Phaser.WEBGL);
    if (engine === 'phaserVariantsCanvas') return await checkVariants('phaser', Phaser.CANVAS);
    if (engine === 'pixiVariants') return await checkVariants('pixi');
    if (engine === 'phaserPacked') return await checkPacked(Phaser.WEBGL);
    if (engine === 'phaserPackedCanvas') return await checkPacked(Phaser.CANVAS);
    if (engine === 'pixiPacked') return await checkPackedPixi();
    return await checkPixi(testCase);
  } catch (error) {
    return { summary: 'could not run', errors: [String(error && error.stack || error)] };
  }
};
window.checksReady = typeof Phaser !== 'undefined' && typeof PIXI !== 'undefined';
