// Phaser 3: numbered frame files (--format png-frames --json) through the
// multi-atlas loader, the one loader here that reads a sequence of PNGs;
// played at the export's frame rate, in a loop or once as the export says.
class FireScene extends Phaser.Scene {
  preload() {
    this.load.multiatlas('fire', 'fire.json');
    this.load.json('fire-data', 'fire.json');
  }

  create() {
    const { meta, animations } = this.cache.json.get('fire-data');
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
