#!/usr/bin/env python3
"""Lays the phone page into a folder the ranking server serves.

Every file but the page, its worker and its manifest is named by its content (NAME.HASH.EXT), so a
browser may keep it for good. The game's files go in two packs: what the first scene needs (scenes,
the Latin font pieces and the list of every piece, the pictures of the first scene's texture pages)
before the first frame, the other scenes' pictures after it. The first pack carries of the first
scene's pictures only those its first frames draw (and those the game reads as files of their own);
the rest of them follow it. Every other font piece is a file of its own, fetched only when a text
needs it.

The texture pages are not shipped as such (two scenes' pages repeat the pictures they share, and one
compression cannot suit both painted and flat art): each picture goes once, as its own WebP, and the
page lays them out as the asset generator's atlas.json says, borders and mipmap levels included.

  lay_page.py --shell DIR --stage DIR --fonts DIR --game DIR [--game-name NAME] [--shown-first FILE] --icon PNG --out DIR
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

from PIL import Image

FIRST_FONTS = ("latin-",)  # the pieces the game's own texts draw from
COMPRESSED = (".html", ".css", ".js", ".wasm", ".webmanifest", ".bin", ".ttf", ".otf", ".json")


def hashed(data, name):
    stem, ext = os.path.splitext(name)
    return f"{stem}.{hashlib.sha256(data).hexdigest()[:10]}{ext}"


def scene_strings(scenes_dir, file, seen=None):
    """Every string in a scene file and the files it includes."""
    seen = set() if seen is None else seen
    if file in seen:
        return set()
    seen.add(file)
    with open(os.path.join(scenes_dir, file), encoding="utf-8") as f:
        tree = json.load(f)
    out = set()

    def walk(v):
        if isinstance(v, str):
            out.add(v)
        elif isinstance(v, list):
            for x in v:
                walk(x)
        elif isinstance(v, dict):
            for x in v.values():
                walk(x)

    walk(tree)
    for inc in tree.get("include", []) if isinstance(tree, dict) else []:
        out |= scene_strings(scenes_dir, inc, seen)
    return out


# What a pack entry is: a plain file, a picture only the texture pages are made of, or a picture the
# game also reads as a file of its own (one on no page of a scene that shows it).
PLAIN, PAGE_PICTURE, FILE_PICTURE = 0, 1, 2


def plan_pictures(content_dir, atlas):
    """Which pictures each pack carries and how, and the texture pages the page lays out of them.

    Returns (early, late, pages): early and late map a picture file to PAGE_PICTURE or FILE_PICTURE;
    pages lists, per page of atlas.json, its file, size, levels, pack, the scenes that draw from it and
    where its pictures go."""
    scenes_dir = os.path.join(content_dir, "scenes")
    with open(os.path.join(scenes_dir, "index.json"), encoding="utf-8") as f:
        scenes = json.load(f)["scenes"]
    named = [scene_strings(scenes_dir, s) for s in scenes]
    with open(os.path.join(content_dir, "assets.json"), encoding="utf-8") as f:
        textures = json.load(f)["textures"]
    file_of = {t["name"]: t["file"] for t in textures}
    placed = [{e["name"]: e for e in entries} for entries in atlas["scenes"]]
    first_pages = {e["page"] for e in atlas["scenes"][0]} if atlas["scenes"] else set()

    pages = []
    for index, p in enumerate(atlas["pages"]):
        pack = "first" if index in first_pages else "late"
        pictures = sorted({(e["name"], e["x"], e["y"], e["w"], e["h"], e.get("border", 0), bool(e.get("repeat")))
                           for entries in atlas["scenes"] for e in entries if e["page"] == index and e["name"] in file_of})
        drawn_by = [i for i, entries in enumerate(atlas["scenes"]) if any(e["page"] == index for e in entries)]
        pages.append({"file": p["file"], "width": p["width"], "height": p["height"], "levels": p["levels"], "pack": pack,
                      "scenes": drawn_by,
                      "pictures": [["/assets/" + file_of[n], x, y, w, h, b, 1 if r else 0] for n, x, y, w, h, b, r in pictures]})

    early, late = {}, {}
    for t in textures:
        name = t["name"]
        shown_by = [i for i, n in enumerate(named) if name in n]
        on_page = [i for i in range(len(placed)) if name in placed[i]]
        # Drawn from a file of its own where a scene shows it off its pages, or where no scene names it
        # (the screen overlay's pictures).
        own = not shown_by or any(i >= len(placed) or name not in placed[i] for i in shown_by)
        first = 0 in shown_by or not shown_by or any(placed[i][name]["page"] in first_pages for i in on_page)
        if own or on_page:
            target = early if first else late
            target[t["file"]] = max(target.get(t["file"], PLAIN), FILE_PICTURE if own else PAGE_PICTURE)
    return early, late, pages


def split_first(early, content_dir, shown_first):
    """The first pack's pictures: those the first scene draws first and those drawn from files of their own
    (which the game may read at any time); the others of the first scene's pages, to come after the first
    frame. Without a list, all of them go first."""
    if not shown_first:
        return early, {}
    with open(shown_first, encoding="utf-8") as f:
        shown = {line.strip() for line in f if line.strip()}
    with open(os.path.join(content_dir, "assets.json"), encoding="utf-8") as f:
        shown_files = {t["file"] for t in json.load(f)["textures"] if t["name"] in shown}
    first = {f: kind for f, kind in early.items() if kind == FILE_PICTURE or f in shown_files}
    return first, {f: kind for f, kind in early.items() if f not in first}


class Page:
    def __init__(self, out):
        self.out = out
        self.files = []  # hashed names, for the offline copy

    def put(self, data, name, fixed=False, compress=True):
        target = name if fixed else hashed(data, name)
        path = os.path.join(self.out, target)
        with open(path, "wb") as f:
            f.write(data)
        if compress and target.endswith(COMPRESSED):
            subprocess.run(["gzip", "-9", "-k", "-f", "-n", path], check=True)
            subprocess.run(["brotli", "-q", "11", "-k", "-f", path], check=True)
        if not fixed:
            self.files.append(target)
        return target

    def pack(self, name, entries, compress=True):
        """entries: (path in the game's file system, bytes, PLAIN or what kind of picture)."""
        blob, index = bytearray(), []
        for path, data, kind in entries:
            index.append([path, len(blob), len(data), kind])
            blob += data
        return {"file": self.put(bytes(blob), name, compress=compress), "entries": index}


def read(path):
    with open(path, "rb") as f:
        return f.read()


def icons(page, source, background):
    """192 and 512 with the frog filling the square, and a maskable 512 with it inside the safe circle."""
    frog = Image.open(source).convert("RGBA")
    names = {}
    for key, size, share in (("icon-192.png", 192, 1.0), ("icon-512.png", 512, 1.0), ("icon-maskable-512.png", 512, 0.62)):
        img = Image.new("RGBA", (size, size), background if share < 1 else (0, 0, 0, 0))
        inner = round(size * share)
        img.alpha_composite(frog.resize((inner, inner), Image.LANCZOS), ((size - inner) // 2, (size - inner) // 2))
        tmp = os.path.join(page.out, ".icon.png")
        img.save(tmp, optimize=True)
        subprocess.run(["pngquant", "--quality=60-90", "--strip", "--force", "--output", tmp, tmp], check=False)
        names[key] = page.put(read(tmp), key)
        os.remove(tmp)
    return names


def main():
    ap = argparse.ArgumentParser()
    for a in ("--shell", "--stage", "--fonts", "--game", "--icon", "--out"):
        ap.add_argument(a, required=True)
    ap.add_argument("--game-name", default="frog_game", help="the build in --game laid as frog_game.js and .wasm")
    ap.add_argument("--shown-first", help="the pictures the first scene draws first, one name a line: the first "
                    "pack carries only these of its page pictures, the rest come after the first frame")
    args = ap.parse_args()
    out = args.out
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    page = Page(out)
    stage, game, shell = args.stage, args.game, args.shell

    content = []
    for root, _, names in os.walk(os.path.join(stage, "content")):
        for n in sorted(names):
            full = os.path.join(root, n)
            content.append(("/" + os.path.relpath(full, stage), read(full), PLAIN))
    # Each font piece named by its content, in the list the game reads too; the first ones go in the
    # first pack, under the same names.
    fonts_dir = args.fonts
    # The pieces share one content name, the hash of them all: a font change renames every piece (they
    # come only when needed anyway), and the list the first pack carries stays small.
    pieces = sorted(n for n in os.listdir(fonts_dir) if n.endswith((".ttf", ".otf")))
    together = hashlib.sha256()
    for n in pieces:
        together.update(n.encode() + b"\0" + read(os.path.join(fonts_dir, n)))
    suffix = together.hexdigest()[:10]
    piece_names, fonts, later_fonts = {}, [], []
    for n in pieces:
        data = read(os.path.join(fonts_dir, n))
        stem, ext = os.path.splitext(n)
        piece_names[n] = f"{stem}.{suffix}{ext}"
        if n.startswith(FIRST_FONTS):
            fonts.append(("/fonts/" + piece_names[n], data, PLAIN))
        else:
            page.put(data, piece_names[n], fixed=True)
            page.files.append(piece_names[n])
            later_fonts.append(piece_names[n])
    listed = []
    for line in read(os.path.join(fonts_dir, "pieces.txt")).decode("ascii").splitlines():
        words = line.split(" ")
        listed.append(" ".join([piece_names.get(words[0], words[0])] + words[1:]))
    fonts.append(("/fonts/pieces.txt", ("\n".join(listed) + "\n").encode("ascii"), PLAIN))
    atlas_file = os.path.join(stage, "assets", "atlas.json")
    atlas = json.loads(read(atlas_file)) if os.path.exists(atlas_file) else {"pages": [], "scenes": []}
    early, late, pages = plan_pictures(os.path.join(stage, "content"), atlas)
    if os.path.exists(atlas_file):
        content.append(("/assets/atlas.json", read(atlas_file), PLAIN))

    def pictures(files, folder="pictures"):
        got = []
        for f, kind in sorted(files.items()):
            webp = os.path.join(stage, folder, os.path.splitext(f)[0] + ".webp")
            if os.path.exists(webp):
                got.append(("/assets/" + f, read(webp), kind))
            else:
                print(f"lay_page: no picture for {f}; the game draws it white", file=sys.stderr)
        return got

    first, rest = split_first(early, os.path.join(stage, "content"), args.shown_first)
    # Those the other scenes' pages hold too go with the other scenes' pictures, which a scene change waits for.
    shared = {e[0][len("/assets/"):] for p in pages if any(i != 0 for i in p["scenes"]) for e in p["pictures"]}
    late.update({f: kind for f, kind in rest.items() if f in shared})
    rest = {f: kind for f, kind in rest.items() if f not in shared}
    build = {
        "first": page.pack("first.bin", content + fonts + pictures(first)),
        "late": page.pack("late.bin", pictures(late)),
        # Every picture as drawn, lossless: only "?pictures=original" fetches it, never the offline copy.
        "original": page.pack("original.bin", pictures({**late, **early}, "original"), compress=False),
        "pages": pages,
        # The scene the game goes on to from each scene, whose pages are laid out while it plays.
        "next": json.loads(read(os.path.join(stage, "scene_flow.json")))["next"],
        "script": {"file": page.put(read(os.path.join(game, args.game_name + ".js")), "frog_game.js")},
        "wasm": {"file": page.put(read(os.path.join(game, args.game_name + ".wasm")), "frog_game.wasm")},
        # The picture worker's page finisher, as soon as the page starts (the first pages need it).
        "finisher": {"file": page.put(read(os.path.join(game, "frog_pages.wasm")), "frog_pages.wasm")},
        "sounds": {"file": page.put(read(os.path.join(game, "frog_sounds.js")), "frog_sounds.js"),
                   "wasm": page.put(read(os.path.join(game, "frog_sounds.wasm")), "frog_sounds.wasm")},
    }
    if rest:
        build["title"] = page.pack("title.bin", pictures(rest))
    css = page.put(read(os.path.join(shell, "frog.css")), "frog.css")
    # The font pieces' own few lines go ahead of the page script, in the same file.
    script = page.put(read(os.path.join(shell, "font_pieces.js")) + read(os.path.join(shell, "frog.js")), "frog.js")
    icon = icons(page, args.icon, "#2b9c8a")
    build["id"] = hashlib.sha256(" ".join(sorted(page.files)).encode()).hexdigest()[:12]

    manifest = read(os.path.join(shell, "manifest.webmanifest")).decode()
    for key, name in icon.items():
        manifest = manifest.replace(f'"{key}"', f'"{name}"')
    page.put(manifest.encode(), "manifest.webmanifest", fixed=True)

    html = read(os.path.join(shell, "index.html")).decode()
    html = html.replace('href="frog.css"', f'href="{css}"').replace('src="frog.js"', f'src="{script}"')
    html = html.replace('href="icon-192.png"', f'href="{icon["icon-192.png"]}"')
    # What the first frame waits for starts with the page, before frog.js runs, in the order it is needed.
    first_needs = [build["first"]["file"], build["script"]["file"], build["wasm"]["file"]]
    preload = "".join(f'<link rel="preload" href="{f}" as="fetch" crossorigin>\n' for f in first_needs)
    html = html.replace(f'<link rel="stylesheet" href="{css}">\n', f'<link rel="stylesheet" href="{css}">\n' + preload)
    html = html.replace("window.frogBuild = {};", "window.frogBuild = " + json.dumps(build, separators=(",", ":")) + ";")
    page.put(html.encode(), "index.html", fixed=True)

    # The offline copy: the page and everything it loads (its little icon too), less the font pieces on
    # demand (the page keeps each as it comes) and the big icons, which only an installing browser fetches.
    shell_files = ["./", css, script, "manifest.webmanifest", icon["icon-192.png"]]
    kept = list(shell_files)
    big_icons = (icon["icon-512.png"], icon["icon-maskable-512.png"])
    left_out = big_icons + tuple(later_fonts) + (build["original"]["file"],)
    kept += [f for f in page.files if f not in left_out and f not in kept]
    sw = read(os.path.join(shell, "sw.js")).decode()
    sw = re.sub(r'const BUILD = "[^"]*";', f'const BUILD = "frogpond-{build["id"]}";', sw)
    sw = re.sub(r"const FILES = \[[^\]]*\];", "const FILES = " + json.dumps(kept) + ";", sw)
    sw = re.sub(r"const SHELL = \[[^\]]*\];", "const SHELL = " + json.dumps(shell_files) + ";", sw)
    page.put(sw.encode(), "sw.js", fixed=True)
    print(f"page {build['id']}: {len(page.files)} files named by content")


if __name__ == "__main__":
    main()
