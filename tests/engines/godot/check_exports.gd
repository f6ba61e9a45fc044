# Loads every case that make_exports.sh wrote the way a Godot 3 game would:
# the sheet as an Image/ImageTexture, the metadata with JSON.parse, one
# AtlasTexture per frame in a SpriteFrames animation at the metadata's rate.
# Checks the frame count, each region, the animation's order and rate, and
# every pixel of frames 0, 1, middle and last (over black) against the
# reference frames. Run: godot3-server --path godot --script res://check_exports.gd --exports DIR
extends SceneTree

const TOLERANCE = 2.0 / 255.0

func _init():
	var args = Array(OS.get_cmdline_args())
	var at = args.find("--exports")
	if at < 0 or at + 1 >= args.size():
		print("FAIL: no --exports DIR given")
		quit(1)
		return
	var folder = args[at + 1]
	var list = File.new()
	if list.open(folder + "/cases.txt", File.READ) != OK:
		print("FAIL: cannot read " + folder + "/cases.txt")
		quit(1)
		return
	var passes = 0
	var failures = 0
	for line in list.get_as_text().strip_edges().split("\n"):
		var parts = line.split(" ")
		if parts[3] != "sheet":
			continue  # one file per frame: loaded one by one, nothing to check
		var errors = []
		var summary = check(folder + "/" + parts[0], int(parts[2]), errors)
		if errors.empty():
			passes += 1
			print("ok: godot %s: %s" % [parts[0], summary])
		else:
			failures += 1
			print("FAIL: godot %s: %s" % [parts[0], summary])
			for e in errors.slice(0, 9):
				print("    " + str(e))
	list.close()
	print("%d passed, %d failed" % [passes, failures])
	quit(0 if failures == 0 and passes > 0 else 1)

func check(folder, count, errors):
	var file = File.new()
	if file.open(folder + "/s.json", File.READ) != OK:
		errors.append("cannot open s.json")
		return "not run"
	var parsed = JSON.parse(file.get_as_text())
	file.close()
	if parsed.error != OK:
		errors.append("JSON: " + parsed.error_string)
		return "not run"
	var data = parsed.result
	var image = Image.new()
	if image.load(folder + "/" + data["meta"]["image"]) != OK:
		errors.append("cannot load " + data["meta"]["image"])
		return "not run"
	var texture = ImageTexture.new()
	texture.create_from_image(image, 0)  # no filtering, no mipmaps: pixel art
	if texture.get_width() != int(data["meta"]["size"]["w"]) or texture.get_height() != int(data["meta"]["size"]["h"]):
		errors.append("texture %d x %d, metadata says %s" % [texture.get_width(), texture.get_height(), str(data["meta"]["size"])])

	var names = []
	var rects = []
	var placed = []  # where a trimmed frame lies in the whole frame
	if typeof(data["frames"]) == TYPE_ARRAY:
		for entry in data["frames"]:
			names.append(entry["filename"])
			rects.append(entry["frame"])
			placed.append(entry["spriteSourceSize"])
	else:
		for name in data["frames"].keys():
			names.append(name)
			rects.append(data["frames"][name]["frame"])
			placed.append(data["frames"][name]["spriteSourceSize"])
	if names.size() != count:
		errors.append("%d frames, expected %d" % [names.size(), count])
	# The one animation is named after the export: s.png's is "s".
	if data["animations"].keys() != ["s"] or names != data["animations"]["s"]:
		errors.append("the animations are %s, the frames %s" % [str(data["animations"]), str(names)])

	var frames = SpriteFrames.new()
	frames.add_animation("loop")
	frames.set_animation_speed("loop", data["meta"]["frameRate"])
	frames.set_animation_loop("loop", true)
	for r in rects:
		var atlas = AtlasTexture.new()
		atlas.atlas = texture
		atlas.region = Rect2(r["x"], r["y"], r["w"], r["h"])
		frames.add_frame("loop", atlas)
	if frames.get_frame_count("loop") != count:
		errors.append("SpriteFrames holds %d frames" % frames.get_frame_count("loop"))

	var samples = []
	for k in [0, 1, count / 2, count - 1]:
		if k < count and not samples.has(k):
			samples.append(k)
	var digits = str(count - 1).length()
	for k in samples:
		var atlas = frames.get_frame("loop", k)
		var region = atlas.region
		var reference = Image.new()
		var index = str(k).pad_zeros(digits)
		if reference.load(folder + "/ref/f_" + index + ".png") != OK:
			errors.append("cannot load reference frame " + index)
			continue
		# The region put back at its place in the whole frame, black around it.
		var drawn = Image.new()
		drawn.create(reference.get_width(), reference.get_height(), false, image.get_format())
		drawn.blit_rect(image, region, Vector2(placed[k]["x"], placed[k]["y"]))
		if region.size != Vector2(placed[k]["w"], placed[k]["h"]):
			errors.append("frame %d: region %s, reference %s" % [k, str(drawn.get_size()), str(reference.get_size())])
			continue
		drawn.lock()
		reference.lock()
		var bad = 0
		var lit = 0
		for y in range(reference.get_height()):
			for x in range(reference.get_width()):
				var c = drawn.get_pixel(x, y)
				var e = reference.get_pixel(x, y)
				if e.r + e.g + e.b > 0:
					lit += 1
				if abs(c.r * c.a - e.r) > TOLERANCE or abs(c.g * c.a - e.g) > TOLERANCE or abs(c.b * c.a - e.b) > TOLERANCE:
					if bad == 0:
						errors.append("frame %d: first difference at (%d, %d): %s, expected %s" % [k, x, y, str(c), str(e)])
					bad += 1
		if bad > 0:
			errors.append("frame %d: %d pixels differ" % [k, bad])
		if lit == 0:
			errors.append("frame %d: the reference is all black, a useless check" % k)
	return "%d frames in a %d x %d texture, loop of %d at %d fps, %d frames compared" % [names.size(), texture.get_width(), texture.get_height(), frames.get_frame_count("loop"), frames.get_animation_speed("loop"), samples.size()]
