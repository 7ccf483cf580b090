#!/usr/bin/env python3
"""Cuts the fonts every player name may need into small pieces by Unicode range.

Each piece holds the letters of one range of one face, with its outlines only (no hinting, no layout
tables but Latin kerning), so a text fetches or opens just the pieces its letters fall in. A letter
goes to the first face below that has it. pieces.txt lists every piece with the spans of letters it
draws (a span may take in letters no face has):

    FILE STYLE RANGE...     STYLE r or b (bold); RANGE hex FIRST-LAST or a single hex code point

  cut_fonts.py OUTDIR
"""
import logging
import os
import sys
from concurrent.futures import ProcessPoolExecutor

from fontTools import subset
from fontTools.ttLib import TTFont

DEJAVU = "/usr/share/fonts/truetype/dejavu/"
NOTO = "/usr/share/fonts/truetype/noto/"
CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
SYMBOLA = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"

# (piece name, regular file, bold file or None, face index in a collection, ranges, block): a block cuts
# a large range into pieces of that many code points, aligned.
PIECES = [
    # The game's own letters, in the first download; U+25A1 is the box a letter no font has shows as.
    ("latin", DEJAVU + "DejaVuSans.ttf", DEJAVU + "DejaVuSans-Bold.ttf", 0,
     [(0x20, 0x7E), (0xA0, 0xFF), (0x2026, 0x2026), (0x25A1, 0x25A1)], None),
    ("latinx", DEJAVU + "DejaVuSans.ttf", DEJAVU + "DejaVuSans-Bold.ttf", 0,
     [(0x100, 0x36F), (0x1E00, 0x1EFF), (0x2000, 0x206F), (0x20A0, 0x20CF), (0x2100, 0x214F), (0xFB00, 0xFB06)], 256),
    ("greekcyr", DEJAVU + "DejaVuSans.ttf", DEJAVU + "DejaVuSans-Bold.ttf", 0,
     [(0x370, 0x52F), (0x1F00, 0x1FFF)], None),
    ("hebrew", NOTO + "NotoSansHebrew-Regular.ttf", NOTO + "NotoSansHebrew-Bold.ttf", 0,
     [(0x590, 0x5FF), (0xFB1D, 0xFB4F)], None),
    ("arabic", NOTO + "NotoSansArabic-Regular.ttf", NOTO + "NotoSansArabic-Bold.ttf", 0,
     [(0x600, 0x6FF), (0x750, 0x77F), (0xFB50, 0xFDFF), (0xFE70, 0xFEFF)], None),
    ("thai", NOTO + "NotoSansThai-Regular.ttf", NOTO + "NotoSansThai-Bold.ttf", 0, [(0xE00, 0xE7F)], None),
    ("deva", NOTO + "NotoSansDevanagari-Regular.ttf", NOTO + "NotoSansDevanagari-Bold.ttf", 0,
     [(0x900, 0x97F), (0xA8E0, 0xA8FF)], None),
    ("symbols", DEJAVU + "DejaVuSans.ttf", None, 0, [(0x2190, 0x2BFF)], 256),
    # Kana, CJK punctuation, jamo and full-width forms; then Han and Hangul in small runs.
    ("kana", CJK, None, 0, [(0x3000, 0x30FF), (0xFF00, 0xFFEF)], None),
    ("cjk", CJK, None, 0, [(0x1100, 0x11FF), (0x2E80, 0x2FDF), (0x3100, 0x33FF), (0xFE30, 0xFE4F)], 256),
    ("han", CJK, None, 0, [(0x4E00, 0x9FFF)], 128),
    ("hanx", CJK, None, 0, [(0x3400, 0x4DBF), (0xF900, 0xFAFF)], 256),
    ("hangul", CJK, None, 0, [(0xAC00, 0xD7AF)], 256),
    ("emoji", SYMBOLA, None, 0, [(0x2190, 0x2BFF), (0x1F000, 0x1FAFF)], 64),
]


def to_truetype(font):
    """CFF outlines as TrueType quadratics, the text drawer's own kind: smaller once compressed, too."""
    from fontTools.pens.cu2quPen import Cu2QuPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib import newTable

    order = font.getGlyphOrder()
    outlines = font.getGlyphSet()
    glyphs = {}
    for name in order:
        pen = TTGlyphPen(outlines)
        outlines[name].draw(Cu2QuPen(pen, 1.0, reverse_direction=True))
        glyphs[name] = pen.glyph()
    font["loca"] = newTable("loca")
    glyf = font["glyf"] = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = glyphs
    del font["CFF "]
    maxp = font["maxp"] = newTable("maxp")
    maxp.tableVersion = 0x00010000
    for field in ("maxZones",):
        setattr(maxp, field, 1)
    for field in ("maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs", "maxStackElements",
                  "maxSizeOfInstructions", "maxComponentElements", "maxPoints", "maxContours", "maxCompositePoints",
                  "maxCompositeContours", "maxComponentDepth"):
        setattr(maxp, field, 0)
    maxp.numGlyphs = len(order)
    font["post"].formatType = 3.0
    font["head"].glyphDataFormat = 0
    font.sfntVersion = "\0\1\0\0"


def cut(job):
    # Its notes on tables it leaves whole are not faults.
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    source, number, points, out, kerning = job
    font = TTFont(source, fontNumber=number, lazy=True)
    options = subset.Options()
    options.hinting = False
    options.notdef_outline = True
    options.name_IDs = []
    options.layout_features = ["kern"] if kerning else []
    options.drop_tables += ["DSIG", "GDEF", "BASE", "VORG", "vhea", "vmtx"]
    s = subset.Subsetter(options)
    s.populate(unicodes=points)
    s.subset(font)
    if "CFF " in font:
        to_truetype(font)
    font.save(out)
    return out


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        if old.endswith((".ttf", ".otf")):
            os.remove(os.path.join(out, old))
    cmaps = {}
    taken = {"r": {}, "b": {}}  # code point -> the piece that draws it
    jobs, files = [], []
    for name, regular, bold, number, ranges, block in PIECES:
        for style, source in (("r", regular), ("b", bold)):
            if not source:
                continue
            if (source, number) not in cmaps:
                cmaps[(source, number)] = set(TTFont(source, fontNumber=number, lazy=True).getBestCmap())
            have = cmaps[(source, number)]
            points = sorted(p for a, b in ranges for p in range(a, b + 1) if p in have and p not in taken[style])
            groups = {}
            for p in points:
                groups.setdefault(p // block if block else 0, []).append(p)
            for key, group in sorted(groups.items()):
                file = f"{name}-{style}" + (f"-{group[0] // block * block:x}" if block else "") + ".ttf"
                for p in group:
                    taken[style][p] = file
                jobs.append((source, number, group, os.path.join(out, file), name == "latin"))
                files.append((file, style))
    # Each piece's spans run over the gaps between its letters that no other piece of the style has
    # letters in: a letter in such a gap has no font, and shows as the box all the same.
    spans = {f: [] for f, _ in files}
    for style, points in taken.items():
        run = None
        for p in sorted(points):
            if run and run[0] == points[p]:
                run[2] = p
            else:
                run = [points[p], p, p]
                spans[points[p]].append(run)
    lines = []
    for file, style in files:
        text = " ".join(f"{a:x}" if a == b else f"{a:x}-{b:x}" for _, a, b in spans[file])
        lines.append(f"{file} {style} {text}")
    with ProcessPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        list(pool.map(cut, jobs))
    with open(os.path.join(out, "pieces.txt"), "w", encoding="ascii") as f:
        f.write("# font pieces: file, style (r regular, b bold), the code points it draws\n")
        f.write("\n".join(lines) + "\n")
    print(f"cut_fonts: {len(lines)} pieces into {out}")


if __name__ == "__main__":
    main()
