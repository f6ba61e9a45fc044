# Godot 3: builds the animation from fire.json (--json; either --json-layout,
# one sheet or numbered frame files) and plays it at the export's frame rate,
# in a loop or once as the export says. Attach to an AnimatedSprite. The
# pictures are loaded as the imported textures they are in a game (import
# them with Filter off), so this works in an exported game too.
extends AnimatedSprite

export(String, FILE, "*.json") var json_path = "res://fire.json"


func _ready():
	var file = File.new()
	file.open(json_path, File.READ)
	var data = parse_json(file.get_as_text())
	file.close()
	var meta = data["meta"]
	# A sheet lists its frames at the top; frame files list theirs per picture.
	var pictures = data.get("textures", [{"image": meta.get("image"), "frames": data.get("frames")}])
	var found = {}  # frame name -> [texture, entry]
	for picture in pictures:
		var texture = load(json_path.get_base_dir().plus_file(picture["image"]))
		var entries = picture["frames"]
		if typeof(entries) == TYPE_ARRAY:  # --json-layout array
			for entry in entries:
				found[entry["filename"]] = [texture, entry]
		else:  # --json-layout hash
			for frame_name in entries:
				found[frame_name] = [texture, entries[frame_name]]
	var name = data["animations"].keys()[0]  # the export's title
	var sprite_frames = SpriteFrames.new()  # it comes with an empty "default"
	if name != "default":
		sprite_frames.rename_animation("default", name)
	sprite_frames.set_animation_speed(name, meta["frameRate"])
	sprite_frames.set_animation_loop(name, meta["loop"])  # a one-shot stops on its last frame
	for frame_name in data["animations"][name]:
		var entry = found[frame_name][1]
		var r = entry["frame"]
		var placed = entry["spriteSourceSize"]
		var whole = entry["sourceSize"]
		var atlas = AtlasTexture.new()
		atlas.atlas = found[frame_name][0]
		atlas.region = Rect2(r["x"], r["y"], r["w"], r["h"])
		# A trimmed frame keeps its place in the whole frame.
		atlas.margin = Rect2(placed["x"], placed["y"], whole["w"] - placed["w"], whole["h"] - placed["h"])
		sprite_frames.add_frame(name, atlas)
	frames = sprite_frames
	# With --anchor, that point of the whole frame stands at the node's position.
	var first = found[data["animations"][name][0]][1]
	if first.has("anchor"):
		centered = false
		offset = -Vector2(first["anchor"]["x"] * first["sourceSize"]["w"], first["anchor"]["y"] * first["sourceSize"]["h"])
	if not meta["loop"]:  # a finished one-shot is removed from the scene
		connect("animation_finished", self, "queue_free")
	play(name)
