#!/usr/bin/env python3
"""Where a word processor puts what an exported document holds: converts the
.docx files to PDF with LibreOffice (headless, one run, a private profile) and
reports, for each of them and for a printed PDF of the report, per page the
text lines as pdftotext -bbox-layout finds them (text, box in points) and the
box of the page's ink (pdftoppm at 288 dpi, gray, pixels darker than 200) in
points.

    docx_layout_check.py OUTDIR PRINTED_PDF DOCX...

Prints JSON: {"printed": PAGES, "docx": {"NAME.docx": PAGES, ...},
"autoSpaceOff": {"NAME.docx": bool, ...}} where PAGES is a list of {"lines":
[{"text", "box": [x0, y0, x1, y1]}], "ink": [x0, y0, x1, y1] or null}, and
autoSpaceOff tells whether every paragraph of the document turns the East
Asian spacing between Chinese and Latin text off (w:autoSpaceDE and
w:autoSpaceDN "0"), which LibreOffice does not read but Word does. The PDFs
and page images stay in OUTDIR to be looked at.
Exit status 77 when LibreOffice or poppler-utils is missing."""
import html
import json
import os
import re
import shutil
import subprocess
import sys
import zipfile
from xml.etree import ElementTree

from docx_render_check import read_pgm

DPI = 288

INK = re.compile(rb"[\x00-\xc7]")


def ink_box(path):
    width, height, rows = read_pgm(path)
    box = None
    for y, row in enumerate(rows):
        first = INK.search(row)
        if first is None:
            continue
        last = width - 1 - INK.search(row[::-1]).start()
        left = first.start()
        box = [left, y, last + 1, y + 1] if box is None else [min(box[0], left), box[1], max(box[2], last + 1), y + 1]
    scale = 72.0 / DPI
    return [v * scale for v in box] if box else None


LINE = re.compile(r"<line xMin=\"([\d.]+)\" yMin=\"([\d.]+)\" xMax=\"([\d.]+)\" yMax=\"([\d.]+)\">(.*?)</line>", re.S)
WORD = re.compile(r"<word[^>]*>(.*?)</word>", re.S)
PAGE = re.compile(r"<page [^>]*>(.*?)</page>", re.S)


def lines_of(pdf):
    xml = subprocess.run(["pdftotext", "-bbox-layout", pdf, "-"], check=True, capture_output=True).stdout
    pages = []
    for page in PAGE.findall(xml.decode("utf-8", "replace")):
        lines = []
        for m in LINE.finditer(page):
            text = "".join(html.unescape(w) for w in WORD.findall(m.group(5)))
            lines.append({"text": text, "box": [float(m.group(i)) for i in range(1, 5)]})
        pages.append(lines)
    return pages


def pages_of(pdf, prefix):
    subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", pdf, prefix], check=True)
    images = sorted(n for n in os.listdir(os.path.dirname(prefix))
                    if n.startswith(os.path.basename(prefix) + "-") and n.endswith(".pgm"))
    lines = lines_of(pdf)
    out = []
    for i, name in enumerate(images):
        out.append({"lines": lines[i] if i < len(lines) else [],
                    "ink": ink_box(os.path.join(os.path.dirname(prefix), name))})
    return out


W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def auto_space_off(docx):
    """Whether every paragraph with text of its own turns it off."""
    with zipfile.ZipFile(docx) as z:
        root = ElementTree.fromstring(z.read("word/document.xml"))
    for p in root.iter(W + "p"):
        if p.find(W + "r/" + W + "t") is None:
            continue
        for name in ("autoSpaceDE", "autoSpaceDN"):
            e = p.find(W + "pPr/" + W + name)
            if e is None or e.get(W + "val") != "0":
                return False
    return True


def main():
    outdir, printed, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    soffice = shutil.which("soffice")
    if soffice is None or shutil.which("pdftoppm") is None or shutil.which("pdftotext") is None:
        sys.exit(77)
    os.makedirs(outdir, exist_ok=True)
    profile = os.path.join(outdir, "lo-profile")
    subprocess.run([soffice, "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "pdf",
                    "--outdir", outdir] + files, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=300, env=dict(os.environ, HOME=outdir))
    shutil.rmtree(profile, ignore_errors=True)
    result = {"printed": pages_of(printed, os.path.join(outdir, "printed")), "docx": {},
              "autoSpaceOff": {os.path.basename(f): auto_space_off(f) for f in files}}
    for f in files:
        name = os.path.splitext(os.path.basename(f))[0]
        pdf = os.path.join(outdir, name + ".pdf")
        result["docx"][os.path.basename(f)] = pages_of(pdf, os.path.join(outdir, name)) if os.path.exists(pdf) else None
    print(json.dumps(result, ensure_ascii=False))


main()
