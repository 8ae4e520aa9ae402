#!/usr/bin/python3
"""Rebuilds the TrueType files under resources/fonts from the published fonts.

Usage: make-fonts.py BALOO2_DIR NUNITO_DIR JETBRAINS_DIR OUT_DIR
  BALOO2_DIR, NUNITO_DIR: unpacked @fontsource/baloo-2 and @fontsource/nunito
  packages (their files/ folder holds per-subset .woff2 files);
  JETBRAINS_DIR: the folder of Debian's fonts-jetbrains-mono TrueType files.

The per-subset web fonts are joined (Latin and Latin Extended) into one file per
weight and renamed to the plain family names the views ask for: the web files
call themselves "Nunito ExtraLight ExtraBold" and the like.
Needs woff2_decompress (woff2) and fontTools (python3-fonttools).
"""
import os
import shutil
import subprocess
import sys
import tempfile

from fontTools.merge import Merger
from fontTools.ttLib import TTFont

STYLE = {600: "SemiBold", 700: "Bold", 800: "ExtraBold", 400: "Regular"}

# (output file stem, family, npm file prefix, weight)
WEB_FONTS = [
    ("Baloo2-ExtraBold", "Baloo 2", "baloo-2", 800),
    ("Nunito-SemiBold", "Nunito", "nunito", 600),
    ("Nunito-ExtraBold", "Nunito", "nunito", 800),
]
DEBIAN_FONTS = ["JetBrainsMono-Regular", "JetBrainsMono-Bold"]


def decompress(woff2, work):
    target = os.path.join(work, os.path.basename(woff2))
    shutil.copy(woff2, target)
    subprocess.run(["woff2_decompress", target], check=True, capture_output=True)
    return target[: -len(".woff2")] + ".ttf"


def rename(font, family, weight):
    style = STYLE[weight]
    postscript = family.replace(" ", "") + "-" + style
    names = {1: family, 2: style, 4: f"{family} {style}", 6: postscript, 16: family, 17: style}
    table = font["name"]
    for record in list(table.names):
        if record.nameID in (1, 2, 4, 6, 16, 17):
            table.removeNames(nameID=record.nameID)
    for name_id, text in names.items():
        table.setName(text, name_id, 3, 1, 0x409)
        table.setName(text, name_id, 1, 0, 0)
    font["OS/2"].usWeightClass = weight


def main():
    baloo, nunito, jetbrains, out = sys.argv[1:5]
    sources = {"baloo-2": baloo, "nunito": nunito}
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for stem, family, prefix, weight in WEB_FONTS:
            files = os.path.join(sources[prefix], "files")
            parts = [decompress(os.path.join(files, f"{prefix}-{subset}-{weight}-normal.woff2"), work)
                     for subset in ("latin", "latin-ext")]
            merged = Merger().merge(parts)
            rename(merged, family, weight)
            merged.save(os.path.join(out, stem + ".ttf"))
    for stem in DEBIAN_FONTS:
        shutil.copy(os.path.join(jetbrains, stem + ".ttf"), os.path.join(out, stem + ".ttf"))


if __name__ == "__main__":
    main()
