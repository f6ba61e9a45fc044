// Phaser 3: fire.png and fire.json (--json) through the Aseprite loader,
// which times each frame by its duration; looping or once as the export says.
class FireScene extends Phaser.Scene {
  preload() {
    this.load.aseprite('fire', 'fire.png', 'fire.json');
  }

  create() {
    const { meta } = this.cache.json.get('fire');
    const [animation] = this.anims.createFromAseprite('fire'); // named after the export
    this.fire = this.add.sprite(100, 100, 'fire');
    this.fire.play({ key: animation.key, repeat: meta.loop ? -1 : 0 });
    // A finished one-shot is removed, not left on its last frame.
    this.fire.once('animationcomplete', () => this.fire.destroy());
  }
}
