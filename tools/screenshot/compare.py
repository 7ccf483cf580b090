#!/usr/bin/python3
# Per-pixel comparison of two folders of screenshots: pixels that differ at all, the largest channel
# difference, and PSNR. usage: compare.py BEFORE_DIR AFTER_DIR
import math, os, sys
import numpy as np
from PIL import Image

before, after = sys.argv[1], sys.argv[2]
for name in sorted(f for f in os.listdir(before) if f.endswith(".png")):
    a = np.asarray(Image.open(os.path.join(before, name)).convert("RGB"), dtype=np.int16)
    b = np.asarray(Image.open(os.path.join(after, name)).convert("RGB"), dtype=np.int16)
    d = np.abs(a - b)
    differ = int(np.count_nonzero(d.max(axis=2)))
    over2 = int(np.count_nonzero(d.max(axis=2) > 2))
    mse = float((d.astype(np.float64) ** 2).mean())
    psnr = math.inf if mse == 0 else 10 * math.log10(255 * 255 / mse)
    print(f"{name}: {differ} of {a.shape[0] * a.shape[1]} pixels differ ({over2} by more than 2), "
          f"largest {int(d.max())}, PSNR {psnr:.1f} dB")
