# Plays the README's exports in Godot 3 as a game would, the pictures
# imported by the editor: each folder's fire.tres (--godot) in an
# AnimatedSprite without a script, and docs/snippets/godot.gd (copied to
# res://godot.gd as written) on an AnimatedSprite reading fire.json. Checks
# the animation's name, frames, regions, margins, speed and loop flag against
# the metadata, the pixels of frames 0, 1, middle and last against the whole
# reference frames, and that a loop starts again while a one-shot stops on
# its last frame, which the snippet then removes. The pictures (transparent,
# as the README's commands make them) are also composited over a sky blue: each pixel must show the reference frame
# plus the sky dimmed by the frame's brightest channel. Run (after importing): godot3-server --path PROJECT
# --script res://check_resources.gd
extends SceneTree

const TOLERANCE = 2.0 / 255.0
const SKY = Color(135.0 / 255.0, 206.0 / 255.0, 235.0 / 255.0)
const PATIENCE = 10.0  # seconds for a loop to wrap or a one-shot to end

var watched = []  # {label, sprite, loops, count, previous, wrapped, highest, stopped_at}
var errors_of = {}  # label -> errors
var summary_of = {}
var elapsed = 0.0


func _init():
	var list = File.new()
	if list.open("res://snippets.txt", File.READ) != OK:
		print("FAIL: no res://snippets.txt")
		quit(1)
		return
	for line in list.get_as_text().strip_edges().split("\n"):
		var parts = line.split(" ")
		if not Array(parts).has("godot"):
			continue
		var folder = "res://" + parts[0]
		start("%s fire.tres" % parts[0], folder, load(folder + "/fire.tres"))
		var sprite = AnimatedSprite.new()
		sprite.set_script(load("res://godot.gd"))
		sprite.json_path = folder + "/fire.json"
		root.add_child(sprite)  # its _ready builds the frames and plays
		watch("%s godot.gd" % parts[0], folder, sprite, true)
	list.close()
	check_variants("res://variants")
	check_packed("res://packed")


func read_json(path):
	var file = File.new()
	file.open(path, File.READ)
	var data = JSON.parse(file.get_as_text()).result
	file.close()
	return data


func start(label, folder, frames):
	var sprite = AnimatedSprite.new()
	sprite.frames = frames
	root.add_child(sprite)
	if frames != null and frames.get_animation_names().size() > 0:
		sprite.play(frames.get_animation_names()[0])
	watch(label, folder, sprite)


# Checks what the sprite holds, then watches it play.
# A sprite that `frees` is removed by its script once a one-shot finishes.
func watch(label, folder, sprite, frees = false):
	var errors = []
	errors_of[label] = errors
	var data = read_json(folder + "/fire.json")
	var loops = read_text(folder + "/fire.loops") == "true"
	var frames = sprite.frames
	if frames == null:
		errors.append("no SpriteFrames")
		return
	var title = data["animations"].keys()[0]
	var names = frames.get_animation_names()
	if Array(names) != [title] or sprite.animation != title:
		errors.append("animations %s playing %s, expected [%s]" % [str(names), sprite.animation, title])
		return
	var expected = entries(data)
	var count = frames.get_frame_count(title)
	if count != data["animations"][title].size():
		errors.append("%d frames, expected %d" % [count, data["animations"][title].size()])
		return
	if frames.get_animation_speed(title) != float(data["meta"]["frameRate"]):
		errors.append("speed %f, expected %s" % [frames.get_animation_speed(title), str(data["meta"]["frameRate"])])
	if frames.get_animation_loop(title) != loops:
		errors.append("loop %s, expected %s" % [str(frames.get_animation_loop(title)), str(loops)])
	for k in range(count):
		var atlas = frames.get_frame(title, k)
		var entry = expected[data["animations"][title][k]]
		var r = entry["frame"]
		var placed = entry["spriteSourceSize"]
		var whole = entry["sourceSize"]
		if atlas.region != Rect2(r["x"], r["y"], r["w"], r["h"]):
			errors.append("frame %d region %s, expected %s" % [k, str(atlas.region), str(r)])
		var margin = Rect2(placed["x"], placed["y"], whole["w"] - placed["w"], whole["h"] - placed["h"])
		if atlas.margin != margin or atlas.get_width() != int(whole["w"]) or atlas.get_height() != int(whole["h"]):
			errors.append("frame %d margin %s size %dx%d, expected %s" % [k, str(atlas.margin), atlas.get_width(), atlas.get_height(), str(margin)])
		if not atlas.atlas.resource_path.ends_with("/" + entry["image"]):
			errors.append("frame %d shows %s, expected %s" % [k, atlas.atlas.resource_path, entry["image"]])
	if frees:  # the snippet: the anchor's point of the whole frame at the node
		check_anchor(sprite, expected[data["animations"][title][0]], errors)
	compare_pixels(folder, frames, title, count, errors)
	watched.append({"label": label, "sprite": sprite, "loops": loops, "count": count, "previous": sprite.frame, "wrapped": false, "highest": sprite.frame, "stopped_at": -1.0, "frees": frees, "freed": false})
	summary_of[label] = "%d frames of \"%s\" at %d fps, %s" % [count, title, frames.get_animation_speed(title), "looping" if loops else "once"]


# The variants resource (--variants 3): one looping animation a variant,
# named as the metadata names them, its regions and its pixels those of the
# single export of the variant's seed (vK/ref); each played until it loops.
func check_variants(folder):
	var label = "variants fire.tres"
	var errors = []
	errors_of[label] = errors
	var data = read_json(folder + "/fire.json")
	var frames = load(folder + "/fire.tres")
	var names = data["animations"].keys()
	if frames == null or Array(frames.get_animation_names()) != names:
		errors.append("animations %s, expected %s" % [str(frames.get_animation_names() if frames else null), str(names)])
		return
	var expected = entries(data)
	for v in range(names.size()):
		var name = names[v]
		var count = frames.get_frame_count(name)
		if count != data["animations"][name].size() or not frames.get_animation_loop(name):
			errors.append("%s: %d frames, loop %s" % [name, count, str(frames.get_animation_loop(name))])
			continue
		for k in range(count):
			var r = expected[data["animations"][name][k]]["frame"]
			if frames.get_frame(name, k).region != Rect2(r["x"], r["y"], r["w"], r["h"]):
				errors.append("%s frame %d region %s, expected %s" % [name, k, str(frames.get_frame(name, k).region), str(r)])
		compare_pixels(folder + "/v" + str(v), frames, name, count, errors)
		var sprite = AnimatedSprite.new()
		sprite.frames = frames
		root.add_child(sprite)
		sprite.play(name)
		watched.append({"label": label, "sprite": sprite, "loops": true, "count": count, "previous": sprite.frame, "wrapped": false, "highest": sprite.frame, "stopped_at": -1.0, "frees": false, "freed": false})
	summary_of[label] = "%d variants, %d frames each" % [names.size(), frames.get_frame_count(names[0])]


# The packed resource (--pack of four presets): one animation a preset,
# named as the metadata names them, looping as its tag says at its own
# rate, its regions and its pixels those of the preset's single export
# (NAME/ref); each played: the loops start again, the one-shot stops.
func check_packed(folder):
	var label = "packed fire.tres"
	var errors = []
	errors_of[label] = errors
	var data = read_json(folder + "/fire.json")
	var frames = load(folder + "/fire.tres")
	# Godot lists its animations by name.
	var names = data["animations"].keys()
	names.sort()
	if frames == null or Array(frames.get_animation_names()) != names:
		errors.append("animations %s, expected %s" % [str(frames.get_animation_names() if frames else null), str(names)])
		return
	var expected = entries(data)
	var once = 0
	for tag in data["meta"]["frameTags"]:
		var name = tag["name"]
		var loops = not tag.has("repeat")
		if not loops:
			once += 1
		var count = frames.get_frame_count(name)
		if count != data["animations"][name].size() or frames.get_animation_loop(name) != loops:
			errors.append("%s: %d frames, loop %s" % [name, count, str(frames.get_animation_loop(name))])
			continue
		var duration = expected[data["animations"][name][0]]["duration"]
		if frames.get_animation_speed(name) != round(1000.0 / duration):
			errors.append("%s: speed %s for frames of %d ms" % [name, str(frames.get_animation_speed(name)), duration])
		for k in range(count):
			var r = expected[data["animations"][name][k]]["frame"]
			if frames.get_frame(name, k).region != Rect2(r["x"], r["y"], r["w"], r["h"]):
				errors.append("%s frame %d region %s, expected %s" % [name, k, str(frames.get_frame(name, k).region), str(r)])
		compare_pixels(folder + "/" + name, frames, name, count, errors)
		var sprite = AnimatedSprite.new()
		sprite.frames = frames
		root.add_child(sprite)
		sprite.play(name)
		watched.append({"label": label, "sprite": sprite, "loops": loops, "count": count, "previous": sprite.frame, "wrapped": false, "highest": sprite.frame, "stopped_at": -1.0, "frees": false, "freed": false})
	if once != 1:
		errors.append("%d one-shots, expected the explosion" % once)
	summary_of[label] = "%d presets packed, %d played once" % [names.size(), once]


# Where the sprite draws its frame, as AnimatedSprite does (the offset, less
# half the size when centred): --anchor's point of it, or its centre without
# one, must be the node's position.
func check_anchor(sprite, entry, errors):
	var size = sprite.frames.get_frame(sprite.animation, 0).get_size()
	var drawn_at = sprite.offset
	if sprite.centered:
		drawn_at -= size / 2
	var anchor = entry.get("anchor", {"x": 0.5, "y": 0.5})
	var point = drawn_at + Vector2(anchor["x"] * size.x, anchor["y"] * size.y)
	if point != Vector2(0, 0):
		errors.append("the anchor %s lands at %s, expected the node's position" % [str(anchor), str(point)])


func read_text(path):
	var file = File.new()
	file.open(path, File.READ)
	var text = file.get_as_text().strip_edges()
	file.close()
	return text


# Frame name -> its entry, with "image" its picture, from either layout, for
# a sheet or frame files.
func entries(data):
	var found = {}
	var pictures = data.get("textures", [{"image": data["meta"].get("image"), "frames": data.get("frames")}])
	for picture in pictures:
		var listed = picture["frames"]
		if typeof(listed) == TYPE_ARRAY:
			for entry in listed:
				entry["image"] = picture["image"]
				found[entry["filename"]] = entry
		else:
			for name in listed:
				listed[name]["image"] = picture["image"]
				found[name] = listed[name]
	return found


# The imported picture's region, put back at its place in the whole frame,
# against the reference frame (black outside the region).
func compare_pixels(folder, frames, title, count, errors):
	var digits = str(count - 1).length()
	for k in [0, 1, count / 2, count - 1]:
		var atlas = frames.get_frame(title, k)
		var region = atlas.atlas.get_data().get_rect(atlas.region)
		var reference = Image.new()
		if reference.load(ProjectSettings.globalize_path(folder + "/ref/f_" + str(k).pad_zeros(digits) + ".png")) != OK:
			errors.append("no reference frame %d" % k)
			continue
		region.lock()
		reference.lock()
		var bad = 0
		var lit = 0
		for y in range(reference.get_height()):
			for x in range(reference.get_width()):
				var e = reference.get_pixel(x, y)
				var at = Vector2(x, y) - atlas.margin.position
				var c = Color(0, 0, 0, 0)  # outside the region: nothing drawn
				if at.x >= 0 and at.y >= 0 and at.x < region.get_width() and at.y < region.get_height():
					c = region.get_pixelv(at)
				if e.r + e.g + e.b > 0:
					lit += 1
				# Over the sky, what shows through is what the frame leaves dark.
				var through = 1.0 - max(e.r, max(e.g, e.b))
				var over_sky = Color(c.r * c.a, c.g * c.a, c.b * c.a) + SKY * (1.0 - c.a)
				var expected_sky = Color(e.r, e.g, e.b) + SKY * through
				if abs(c.r * c.a - e.r) > TOLERANCE or abs(c.g * c.a - e.g) > TOLERANCE or abs(c.b * c.a - e.b) > TOLERANCE or abs(over_sky.r - expected_sky.r) > TOLERANCE or abs(over_sky.g - expected_sky.g) > TOLERANCE or abs(over_sky.b - expected_sky.b) > TOLERANCE:
					if bad == 0:
						errors.append("frame %d: first difference at (%d, %d): %s, expected %s" % [k, x, y, str(c), str(e)])
					bad += 1
		if bad > 0:
			errors.append("frame %d: %d pixels differ" % [k, bad])
		if lit == 0 and k != count - 1:
			errors.append("frame %d: the reference is all black, a useless check" % k)


func _idle(delta):
	elapsed += delta
	var waiting = false
	for w in watched:
		var sprite = w["sprite"]
		if w["freed"] or not is_instance_valid(sprite):
			w["freed"] = true
			continue
		if sprite.frame < w["previous"]:
			w["wrapped"] = true
		w["previous"] = sprite.frame
		w["highest"] = max(w["highest"], sprite.frame)
		if not w["loops"] and sprite.frame == w["count"] - 1 and w["stopped_at"] < 0:
			w["stopped_at"] = elapsed
		if w["loops"]:
			waiting = waiting or not w["wrapped"]
		elif w["frees"]:
			waiting = true  # until it is gone
		else:
			# Resting on the last frame for a while, not starting again.
			waiting = waiting or w["stopped_at"] < 0 or elapsed - w["stopped_at"] < 0.5
	if waiting and elapsed < PATIENCE:
		return false
	finish()
	return true


func finish():
	for w in watched:
		var errors = errors_of[w["label"]]
		if w["loops"] and (not w["wrapped"] or w["highest"] != w["count"] - 1):
			errors.append("the loop did not play to frame %d and start again within %d s" % [w["count"] - 1, PATIENCE])
		if w["freed"] and (w["loops"] or not w["frees"]):
			errors.append("the sprite was removed")
		elif w["frees"] and not w["loops"]:
			if not w["freed"] or w["wrapped"] or w["highest"] != w["count"] - 1:
				errors.append("the one-shot played to frame %d (started again: %s, removed: %s), expected %d, then removal" % [w["highest"], str(w["wrapped"]), str(w["freed"]), w["count"] - 1])
		elif not w["loops"] and (w["wrapped"] or w["sprite"].frame != w["count"] - 1):
			errors.append("the one-shot rests on frame %d (started again: %s), expected %d" % [w["sprite"].frame, str(w["wrapped"]), w["count"] - 1])
	var passes = 0
	var failures = 0
	for label in errors_of:
		if errors_of[label].empty():
			passes += 1
			print("ok: godot %s: %s" % [label, summary_of.get(label, "")])
		else:
			failures += 1
			print("FAIL: godot %s: %s" % [label, summary_of.get(label, "")])
			for e in errors_of[label].slice(0, 9):
				print("    " + str(e))
	print("%d passed, %d failed" % [passes, failures])
	quit(0 if failures == 0 and passes > 0 else 1)
