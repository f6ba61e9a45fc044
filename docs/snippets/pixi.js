// PixiJS 8: fire.png and fire.json (--json, one sheet, or the sheets of
// --split), played at the export's frame rate, in a loop or once as the
// export says. `app` is an initialised PIXI.Application.
const sheet = await PIXI.Assets.load('fire.json');
// --split's other sheets come linked to the first (related_multi_packs).
const sheets = [sheet, ...(sheet.linkedSheets || [])];
const textures = {};
for (const each of sheets) {
  each.textureSource.scaleMode = 'nearest';
  Object.assign(textures, each.textures);
}
const { meta, animations } = sheet.data;
const [name] = Object.keys(animations); // the export's title
const fire = new PIXI.AnimatedSprite(animations[name].map((frame) => textures[frame]));
fire.animationSpeed = meta.frameRate / 60; // frames per tick, 60 ticks a second
fire.loop = meta.loop; // a one-shot stops on its last frame
fire.onComplete = () => fire.destroy(); // and is then removed
// The point of the frame that --anchor names, else its centre, stands at the
// sprite's position.
const { anchor = { x: 0.5, y: 0.5 } } = Object.values(sheet.data.frames)[0];
fire.anchor.set(anchor.x, anchor.y);
fire.position.set(100, 100);
fire.play();
app.stage.addChild(fire);
