// Runs in a page served from an export's folder (so that the snippets'
// "fire.json" is that export's): window.runSnippet(name) runs
// docs/snippets/NAME.js as written and checks what it plays: the export's
// animation, at its frame rate, looping or playing to its last frame and
// then removed, as fire.loops says. Returns {summary, errors}.
'use strict';

const kPatience = 10000; // ms to wait for a loop to wrap or a one-shot to end

function until(condition, what) {
  return new Promise((resolve, reject) => {
    const started = performance.now();
    const poll = () => {
      if (condition()) resolve();
      else if (performance.now() - started > kPatience) reject(new Error(`${what} within ${kPatience} ms`));
      else setTimeout(poll, 10);
    };
    poll();
  });
}

function addScript(url) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = url;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`cannot load ${url}`));
    document.body.appendChild(script);
  });
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// What a player shows, watched until it wraps (a loop) or is removed once
// finished (a one-shot). `state()` gives {playing, frame, gone}: the frame's
// index, and whether the snippet has removed the sprite.
async function watch(state, count, loops, errors) {
  let previous = state().frame;
  let wrapped = false;
  let highest = previous;
  await until(() => {
    const now = state();
    if (now.gone) return true;
    if (now.frame < previous) wrapped = true;
    previous = now.frame;
    highest = Math.max(highest, now.frame);
    return loops && wrapped;
  }, loops ? 'the loop did not start again' : 'the finished one-shot was not removed');
  if (loops && state().gone) errors.push('the loop was removed');
  if (!loops && wrapped) errors.push('the one-shot started again');
  if (highest !== count - 1) {
    errors.push(`played to frame ${highest} before ${loops ? 'wrapping' : 'its removal'}, expected ${count - 1}`);
  }
}

// The point of the whole frame the sprite's position means: --anchor's, or
// the centre the snippets take without one.
function anchorOf(json) {
  const [first] = Object.values(json.frames || json.textures[0].frames);
  return first.anchor || { x: 0.5, y: 0.5 };
}

function checkAnchor(got, json, errors) {
  const expected = anchorOf(json);
  if (got.x !== expected.x || got.y !== expected.y) {
    errors.push(`anchor ${got.x}, ${got.y}, expected ${expected.x}, ${expected.y}`);
  }
}

async function runPhaser(name, json, loops, errors) {
  await addScript(`/snippets/${name}.js`);
  const game = await new Promise((resolve) => {
    // FireScene is the snippet's class; the game config is the page's own.
    const created = new Phaser.Game({
      type: Phaser.WEBGL, width: 200, height: 200, backgroundColor: '#000000', banner: false,
      audio: { noAudio: true }, pixelArt: true, scene: FireScene, // eslint-disable-line no-undef
      callbacks: { postBoot: () => resolve(created) },
    });
  });
  const scene = game.scene.scenes[0];
  await until(() => scene.fire && scene.fire.anims.currentAnim, 'the snippet made no sprite');
  const sprite = scene.fire;
  checkAnchor({ x: sprite.originX, y: sprite.originY }, json, errors);
  const animation = sprite.anims.currentAnim;
  const count = animation.frames.length;
  const title = Object.keys(json.animations)[0];
  if (animation.key !== title) errors.push(`animation "${animation.key}", expected "${title}"`);
  if (count !== json.animations[title].length) errors.push(`${count} frames in the animation`);
  const names = animation.frames.map((f) => f.textureFrame).join();
  if (names !== json.animations[title].join()) errors.push(`frames ${names} out of order`);
  // The atlas loaders take the frame rate, the Aseprite one each duration.
  const perFrame = animation.frames.map((f) => f.duration || animation.msPerFrame);
  const expected = Math.round(1000 / json.meta.frameRate);
  if (perFrame.some((ms) => Math.abs(ms - expected) > 1)) {
    errors.push(`frames last ${[...new Set(perFrame)]} ms, expected ${expected} (${json.meta.frameRate} fps)`);
  }
  // Destroyed, a sprite leaves its scene and its animation state.
  await watch(() => (sprite.scene ? { playing: sprite.anims.isPlaying,
    frame: sprite.anims.currentFrame.index - 1 } : { gone: true }), count, loops, errors);
  if (!loops && scene.children.exists(sprite)) errors.push('the finished one-shot is still shown');
  game.destroy(true);
  return `${count} frames of "${animation.key}" at ${Math.round(1000 / perFrame[0])} fps`;
}

async function runPixi(json, loops, errors) {
  const app = new PIXI.Application();
  await app.init({ width: 200, height: 200, background: '#000000', preference: 'webgl' });
  window.app = app;
  await import('/snippets/pixi.js');
  const sprite = app.stage.children.find((child) => child instanceof PIXI.AnimatedSprite);
  if (!sprite) throw new Error('the snippet added no AnimatedSprite');
  checkAnchor(sprite.anchor, json, errors);
  // Every frame a texture, on as many pictures as the metadata lists.
  const pictures = (json.textures || [json.meta]).length;
  if (sprite.textures.some((texture) => !texture || !texture.source)) {
    const missing = sprite.textures.map((texture, k) => (texture && texture.source ? -1 : k))
      .filter((k) => k >= 0);
    errors.push(`frames ${missing} without their texture`);
  } else if (new Set(sprite.textures.map((texture) => texture.source)).size !== pictures) {
    errors.push(`frames on ${new Set(sprite.textures.map((t) => t.source)).size} pictures, expected ${pictures}`);
  }
  const title = Object.keys(json.animations)[0];
  if (sprite.totalFrames !== json.animations[title].length) {
    errors.push(`${sprite.totalFrames} frames, expected ${json.animations[title].length}`);
  }
  if (Math.abs(sprite.animationSpeed - json.meta.frameRate / 60) > 1e-9) {
    errors.push(`animation speed ${sprite.animationSpeed}, expected ${json.meta.frameRate} / 60`);
  }
  const count = sprite.totalFrames;
  await watch(() => (sprite.destroyed ? { gone: true }
    : { playing: sprite.playing, frame: sprite.currentFrame }), count, loops, errors);
  if (!loops && app.stage.children.includes(sprite)) errors.push('the finished one-shot is still on the stage');
  const speed = sprite.animationSpeed;
  app.destroy(true);
  return `${count} frames at ${speed * 60} fps`;
}

window.runSnippet = async (name) => {
  const errors = [];
  try {
    const json = await (await fetch('fire.json')).json();
    const loops = (await (await fetch('fire.loops')).text()).trim() === 'true';
    if (json.meta.loop !== loops) errors.push(`meta.loop is ${json.meta.loop}`);
    const summary = name === 'pixi' ? await runPixi(json, loops, errors)
      : await runPhaser(name, json, loops, errors);
    return { summary: `${summary}, ${loops ? 'looping' : 'once'}`, errors };
  } catch (error) {
    errors.push(String(error && error.stack || error));
    return { summary: 'could not run', errors };
  }
};
// The PixiJS packing snippet of docs/game-engines.md on effects.json (--pack):
// one AnimatedSprite an animation, its textures the animation's in order,
// at its own rate, the loops wrapping, the one-shot played to its last
// frame and then removed.
window.runPackedSnippet = async () => {
  const errors = [];
  try {
    const json = await (await fetch('effects.json')).json();
    const durations = Object.fromEntries(json.frames.map((f) => [f.filename, f.duration]));
    const app = new PIXI.Application();
    await app.init({ width: 500, height: 200, background: '#000000', preference: 'webgl' });
    window.app = app;
    await import('/docs/pixi-packed.js');
    const sheet = PIXI.Assets.get('effects.json');
    const sprites = app.stage.children.filter((child) => child instanceof PIXI.AnimatedSprite);
    const tags = json.meta.frameTags;
    if (sprites.length !== tags.length) {
      errors.push(`${sprites.length} AnimatedSprites for ${tags.length} animations`);
    }
    const rates = new Set();
    const watched = tags.slice(0, sprites.length).map((tag, k) => {
      const sprite = sprites[k];
      const frames = json.animations[tag.name];
      if (sprite.textures.length !== frames.length ||
          sprite.textures.some((texture, i) => texture !== sheet.textures[frames[i]])) {
        errors.push(`sprite ${k}: not the textures of ${tag.name} in order`);
      }
      const fps = 1000 / durations[frames[0]];
      rates.add(Math.round(fps));
      if (Math.abs(sprite.animationSpeed * 60 - fps) > 1e-9) {
        errors.push(`${tag.name}: ${sprite.animationSpeed * 60} frames a second, expected ${fps}`);
      }
      const loops = tag.repeat === undefined;
      if (sprite.loop !== loops) errors.push(`${tag.name}: loop ${sprite.loop}`);
      return watch(() => (sprite.destroyed ? { gone: true }
        : { playing: sprite.playing, frame: sprite.currentFrame }), frames.length, loops,
      errors).then(() => {
        if (!loops && app.stage.children.includes(sprite)) {
          errors.push(`the finished ${tag.name} is still on the stage`);
        }
      });
    });
    await Promise.all(watched);
    app.destroy(true);
    return { summary: `${sprites.length} animations at ${[...rates]} fps`, errors };
  } catch (error) {
    errors.push(String(error && error.stack || error));
    return { summary: 'could not run', errors };
  }
};
window.snippetChecksReady = typeof Phaser !== 'undefined' && typeof PIXI !== 'undefined';
