// Phaser 3: fire.png and fire.json (--json) as an atlas, played at the
// export's frame rate, in a loop or once as the export says.
class FireScene extends Phaser.Scene {
  preload() {
    this.load.atlas('fire', 'fire.png', 'fire.json');
  }

  create() {
    const { meta, animations } = this.textures.get('fire').customData;
    const [name] = Object.keys(animations); // the export's title
    this.anims.create({
      key: name,
      frames: animations[name].map((frame) => ({ key: 'fire', frame })),
      frameRate: meta.frameRate,
      repeat: meta.loop ? -1 : 0, // a one-shot stops on its last frame
    });
    this.fire = this.add.sprite(100, 100, 'fire').play(name);
    // A finished one-shot is removed, not left on its last frame.
    this.fire.once('animationcomplete', () => this.fire.destroy());
  }
}
