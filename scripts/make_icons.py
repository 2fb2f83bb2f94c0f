#!/usr/bin/env python3
"""Writes the interface icons as SVG sources into App/Resources/icons/.

Every icon is drawn on a 16 x 16 grid (outlines on half pixels, so that they stay
sharp at 16 px) from a few shared pictograms: page, folder, disk, arrows,
magnifier, gear, ... Each family has its own accent colour; members of a family
vary the pictogram or carry a small badge in the bottom-right corner. Letters and
digits come from a small stroke font, so no font is needed to render them.

Usage: scripts/make_icons.py [output folder]
The build renders the SVG files to ICO (App/Resources/IconRender.cpp).
"""

import math
import os
import sys

# ---------------------------------------------------------------- colours

OUT = '#3d4551'        # outline of neutral objects
PAGE_FOLD = '#dfe4ea'
TEXT_LINE = '#9ea8b4'
INK = '#38404b'        # letters and dark glyph parts
METAL = '#8d99a6'
AMBER = '#f3c04c'      # folders
AMBER_LIGHT = '#f9d97f'
AMBER_DARK = '#b07d1c'
RED = '#d9433b'
GREEN = '#3a9d3f'
WHITE = '#ffffff'


def _rgb(colour):
    return [int(colour[i:i + 2], 16) for i in (1, 3, 5)]


def mix(colour, other, amount):
    a, b = _rgb(colour), _rgb(other)
    return '#' + ''.join('%02x' % round(x + (y - x) * amount) for x, y in zip(a, b))


def dark(colour, amount=0.38):
    return mix(colour, '#000000', amount)


def light(colour, amount=0.75):
    return mix(colour, '#ffffff', amount)


# ---------------------------------------------------------------- SVG helpers

def fmt(v):
    if isinstance(v, float):
        s = ('%.2f' % v).rstrip('0').rstrip('.')
        return s if s not in ('-0', '') else '0'
    return str(v)


def el(tag, **attrs):
    parts = []
    for key, value in attrs.items():
        if value is None:
            continue
        parts.append('%s="%s"' % (key.rstrip('_').replace('_', '-'), fmt(value)))
    return '<%s %s/>' % (tag, ' '.join(parts))


def group(items, transform=None, opacity=None):
    head = '<g'
    if transform:
        head += ' transform="%s"' % transform
    if opacity is not None:
        head += ' opacity="%s"' % fmt(opacity)
    return [head + '>'] + flat(items) + ['</g>']


def flat(items):
    out = []
    for item in items:
        if isinstance(item, (list, tuple)):
            out.extend(flat(item))
        elif item:
            out.append(item)
    return out


def path(d, fill='none', stroke=None, sw=1, cap='round', join='round', **more):
    return el('path', d=d, fill=fill, stroke=stroke,
              stroke_width=sw if stroke else None,
              stroke_linecap=cap if stroke else None,
              stroke_linejoin=join if stroke else None, **more)


def line(x1, y1, x2, y2, stroke, sw=1, cap='round'):
    return path('M%s,%s L%s,%s' % tuple(map(fmt, (x1, y1, x2, y2))), stroke=stroke, sw=sw, cap=cap)


def rect(x0, y0, x1, y1, fill, stroke=None, sw=1, rx=0):
    return el('rect', x=x0, y=y0, width=x1 - x0, height=y1 - y0, rx=rx or None,
              fill=fill, stroke=stroke, stroke_width=sw if stroke else None,
              stroke_linejoin='round' if stroke else None)


def circle(cx, cy, r, fill, stroke=None, sw=1):
    return el('circle', cx=cx, cy=cy, r=r, fill=fill, stroke=stroke,
              stroke_width=sw if stroke else None)


def poly(points, fill, stroke=None, sw=1):
    return el('polygon', points=' '.join('%s,%s' % (fmt(x), fmt(y)) for x, y in points),
              fill=fill, stroke=stroke, stroke_width=sw if stroke else None,
              stroke_linejoin='round' if stroke else None)


def mirror(items):
    return group(items, 'matrix(-1 0 0 1 16 0)')


def rotate(items, degrees, cx=8, cy=8):
    return group(items, 'rotate(%s %s %s)' % (fmt(degrees), fmt(cx), fmt(cy)))


def place(items, x, y, scale):
    return group(items, 'translate(%s %s) scale(%s)' % (fmt(x), fmt(y), fmt(scale)))


# ---------------------------------------------------------------- stroke font
# Glyphs on a 6 x 10 box (y down); paths are stroked, dots are filled circles.

FONT = {
    'A': 'M0,10 L3,0 L6,10 M1.1,6.6 H4.9',
    'B': 'M0,10 V0 H3.4 Q5.8,0 5.8,2.5 Q5.8,5 3.4,5 H0 M3.4,5 Q6,5 6,7.5 Q6,10 3.4,10 H0',
    'C': 'M6,1.6 Q5,0 3.1,0 Q0,0 0,5 Q0,10 3.1,10 Q5,10 6,8.4',
    'D': 'M0,0 V10 H2.4 Q6,10 6,5 Q6,0 2.4,0 Z',
    'E': 'M5.8,0 H0 V10 H5.8 M0,5 H4.6',
    'F': 'M5.8,0 H0 V10 M0,5 H4.6',
    'G': 'M6,1.6 Q5,0 3.1,0 Q0,0 0,5 Q0,10 3.1,10 Q6,10 6,6 H3.4',
    'H': 'M0,0 V10 M6,0 V10 M0,5 H6',
    'I': 'M3,0 V10 M1,0 H5 M1,10 H5',
    'J': 'M4.8,0 V7 Q4.8,10 2.4,10 Q0.6,10 0,8.2',
    'K': 'M0,0 V10 M5.8,0 L0,6.2 M2.1,4 L6,10',
    'L': 'M0,0 V10 H5.8',
    'M': 'M0,10 V0 L3,6.4 L6,0 V10',
    'N': 'M0,10 V0 L6,10 V0',
    'O': 'M3,0 C5.5,0 6,2.5 6,5 C6,7.5 5.5,10 3,10 C0.5,10 0,7.5 0,5 C0,2.5 0.5,0 3,0 Z',
    'P': 'M0,10 V0 H3.4 Q6,0 6,2.8 Q6,5.6 3.4,5.6 H0',
    'R': 'M0,10 V0 H3.4 Q6,0 6,2.7 Q6,5.4 3.4,5.4 H0 M3,5.4 L6,10',
    'S': 'M5.7,1.4 Q4.8,0 3,0 Q0.2,0 0.2,2.6 Q0.2,4.8 3,5 Q5.9,5.2 5.9,7.5 Q5.9,10 3,10 '
         'Q1,10 0,8.4',
    'T': 'M0,0 H6 M3,0 V10',
    'U': 'M0,0 V7 Q0,10 3,10 Q6,10 6,7 V0',
    'V': 'M0,0 L3,10 L6,0',
    'W': 'M0,0 L1.4,10 L3,3.6 L4.6,10 L6,0',
    'X': 'M0,0 L6,10 M6,0 L0,10',
    'Y': 'M0,0 L3,5 L6,0 M3,5 V10',
    'Z': 'M0,0 H6 L0,10 H6',
    'a': 'M0.7,4.7 Q1.6,3.6 3,3.6 Q5.4,3.6 5.4,5.8 V10 M5.4,6.9 H2.8 Q0.2,6.9 0.2,8.5 '
         'Q0.2,10 2.4,10 Q4.4,10 5.4,8.4',
    'x': 'M0.5,4 L5.5,10 M5.5,4 L0.5,10',
    '0': 'M3,0 C5.5,0 6,2.5 6,5 C6,7.5 5.5,10 3,10 C0.5,10 0,7.5 0,5 C0,2.5 0.5,0 3,0 Z',
    '1': 'M0.8,2.2 L3.6,0 V10',
    '2': 'M0.2,2.2 Q0.8,0 3,0 Q5.8,0 5.8,2.8 Q5.8,4.6 3,6.6 L0,10 H6',
    '3': 'M0.3,1.2 Q1.4,0 3,0 Q5.8,0 5.8,2.5 Q5.8,4.8 2.6,4.8 Q6,4.8 6,7.4 Q6,10 3,10 '
         'Q1,10 0,8.6',
    '4': 'M4.4,10 V0 L0,7 H6',
    '5': 'M5.6,0 H0.9 L0.5,4.6 Q1.6,3.8 3,3.8 Q6,3.8 6,6.9 Q6,10 3,10 Q1,10 0,8.7',
    '6': 'M5.4,0.9 Q4.4,0 3,0 Q0,0 0,5.4 Q0,10 3,10 Q6,10 6,6.9 Q6,3.9 3,3.9 Q0.9,3.9 0,5.6',
    '7': 'M0,0 H6 L2.2,10',
    '8': 'M3,4.8 Q0.4,4.8 0.4,2.4 Q0.4,0 3,0 Q5.6,0 5.6,2.4 Q5.6,4.8 3,4.8 Q0,4.8 0,7.4 '
         'Q0,10 3,10 Q6,10 6,7.4 Q6,4.8 3,4.8 Z',
    '9': 'M0.6,9.1 Q1.6,10 3,10 Q6,10 6,4.6 Q6,0 3,0 Q0,0 0,3.1 Q0,6.1 3,6.1 Q5.1,6.1 6,4.4',
    '?': ('M0.4,2.6 Q0.4,0 3,0 Q5.6,0 5.6,2.6 Q5.6,4.2 3.6,5.2 Q3,5.6 3,6.9', [(3, 9.6)]),
    '!': ('M3,0 V6.6', [(3, 9.6)]),
    '#': 'M2.2,0 L1.4,10 M4.8,0 L4,10 M0.2,3.3 H6 M0,6.7 H5.8',
    '$': 'M5.4,2.2 Q4.8,1.4 3,1.4 Q0.5,1.4 0.5,3.4 Q0.5,5 3,5.1 Q5.6,5.2 5.6,6.9 '
         'Q5.6,8.7 3,8.7 Q1.1,8.7 0.4,7.7 M3,0 V10',
    '{': 'M5,0 Q3,0 3,1.8 V3.6 Q3,5 1,5 Q3,5 3,6.4 V8.2 Q3,10 5,10',
    '}': 'M1,0 Q3,0 3,1.8 V3.6 Q3,5 5,5 Q3,5 3,6.4 V8.2 Q3,10 1,10',
    '<': 'M5.6,1 L0.4,5 L5.6,9',
    '>': 'M0.4,1 L5.6,5 L0.4,9',
    '/': 'M5,0 L1,10',
    '(': 'M4.5,0 Q1.5,2.5 1.5,5 Q1.5,7.5 4.5,10',
    ')': 'M1.5,0 Q4.5,2.5 4.5,5 Q4.5,7.5 1.5,10',
    '.': ('', [(3, 9.4)]),
    '=': 'M0.5,3.5 H5.5 M0.5,6.5 H5.5',
    '-': 'M1,5 H5',
    ' ': '',
}
GLYPH_W = 6.0
GLYPH_GAP = 1.9


def text_width(s, h):
    n = len(s)
    return (n * GLYPH_W + (n - 1) * GLYPH_GAP) * h / 10.0


def text(s, x, y, h, colour, sw=1.5, gap=GLYPH_GAP, slant=0.0):
    """Letters of height h, top-left at (x, y); sw is the stroke width in pixels."""
    k = h / 10.0
    items = []
    for i, ch in enumerate(s):
        glyph = FONT[ch]
        d, dots = (glyph if isinstance(glyph, tuple) else (glyph, []))
        gx = i * (GLYPH_W + gap)
        parts = []
        if d:
            parts.append(path(d, stroke=colour, sw=sw / k))
        for dx, dy in dots:
            parts.append(circle(dx, dy, sw / k * 0.62, colour))
        items += group(parts, 'translate(%s 0)' % fmt(gx))
    transform = 'translate(%s %s) scale(%s)' % (fmt(x), fmt(y), fmt(k))
    if slant:
        transform += ' matrix(1 0 %s 1 %s 0)' % (fmt(-slant), fmt(slant * 10))
    return group(items, transform)


def ctext(s, cx, cy, h, colour, sw=1.5, gap=GLYPH_GAP, slant=0.0):
    w = (len(s) * GLYPH_W + (len(s) - 1) * gap) * h / 10.0
    return text(s, cx - w / 2, cy - h / 2, h, colour, sw, gap, slant)


# ---------------------------------------------------------------- pictograms

def page(x0=2.5, y0=0.5, x1=13.5, y1=15.5, fold=3.5, fill=WHITE):
    return [
        path('M%s,%s H%s L%s,%s V%s H%s Z' % tuple(map(fmt, (x0, y0, x1 - fold, x1, y0 + fold,
                                                              y1, x0))),
             fill=fill, stroke=OUT),
        path('M%s,%s V%s H%s' % tuple(map(fmt, (x1 - fold, y0, y0 + fold, x1))),
             fill=PAGE_FOLD, stroke=OUT),
    ]


def text_lines(x0, x1, ys, colour=TEXT_LINE, sw=1):
    return [line(x0, y, x1, y, colour, sw, cap='butt') for y in ys]


def page_text(x0=2.5, y0=0.5, x1=13.5, y1=15.5):
    ys = [y for y in (5.5, 8, 10.5, 13) if y < y1 - 1]
    return page(x0, y0, x1, y1) + text_lines(x0 + 2, x1 - 2, ys)


def folder(x0=0.5, y0=2.5, x1=15.5, y1=13.5, opened=False):
    tab = x0 + (x1 - x0) * 0.36
    back = path('M%s,%s V%s H%s L%s,%s H%s V%s Z' % tuple(map(fmt, (
        x0, y1, y0, tab, tab + 1.5, y0 + 1.5, x1, y1))), fill=AMBER, stroke=AMBER_DARK)
    if opened:
        front = poly([(x0, y1), (x0 + 3, y0 + 4), (x1 + 0.3, y0 + 4), (x1 - 2.7, y1)],
                     AMBER_LIGHT, AMBER_DARK)
    else:
        front = rect(x0, y0 + 3, x1, y1, AMBER_LIGHT, AMBER_DARK)
    return [back, front]


def disk(colour, x0=1.5, y0=1.5, x1=14.5, y1=14.5):
    w, h = x1 - x0, y1 - y0
    c = max(1.5, w * 0.16)
    shutter = rect(x0 + w * 0.23, y0, x1 - w * 0.23, y0 + h * 0.32, '#e8edf2', dark(colour))
    slot = rect(x1 - w * 0.23 - w * 0.2, y0 + h * 0.07, x1 - w * 0.23 - w * 0.08,
                y0 + h * 0.25, dark(colour))
    label = rect(x0 + w * 0.15, y1 - h * 0.46, x1 - w * 0.15, y1, WHITE, dark(colour))
    return [
        path('M%s,%s H%s L%s,%s V%s H%s Z' % tuple(map(fmt, (x0, y0, x1 - c, x1, y0 + c, y1,
                                                              x0))),
             fill=colour, stroke=dark(colour)),
        shutter, slot, label,
    ]


def scissors(colour):
    blade = '#5b6673'
    return [
        line(5.6, 10.4, 11.2, 0.8, blade, 1.7),
        line(10.4, 10.4, 4.8, 0.8, blade, 1.7),
        circle(8, 6.3, 0.9, WHITE, blade, 0.8),
        circle(4.3, 12.4, 2.4, 'none', colour, 1.7),
        circle(11.7, 12.4, 2.4, 'none', colour, 1.7),
    ]


def copy_pages():
    return page(1.5, 0.5, 10.5, 11.5, 3) + page(5.5, 4.5, 14.5, 15.5, 3) \
        + text_lines(7.5, 12.5, (9.5, 11.5, 13.5))


def clipboard(colour):
    return [
        rect(1.5, 2.5, 12.5, 15.5, '#c79a63', '#7d5a33', rx=1),
        rect(3.5, 4.5, 10.5, 13.5, WHITE),
        rect(4.5, 0.5, 9.5, 4.5, METAL, OUT, rx=1),
    ] + page(7.5, 6.5, 15.5, 15.5, 2.5) + text_lines(9.5, 13.5, (10.5, 12.5), colour)


def curved_arrow(colour, sw=2.2):
    """Undo arrow; mirror it for redo."""
    return [
        path('M4,6.5 H9.8 A3.8,3.8 0 0 1 9.8,14.1 H6', stroke=colour, sw=sw),
        poly([(0.6, 6.5), (5.4, 2.1), (5.4, 10.9)], colour, dark(colour), 0.8),
    ]


def magnifier(colour, cx=6.5, cy=6.5, r=4.6, tip=14.6, sw_handle=2.6):
    k = r * 0.72
    return [
        line(cx + k, cy + k, tip, tip, colour, sw_handle),
        circle(cx, cy, r, '#e5f2fd', '#4b5563', 1.6),
        path('M%s,%s A%s,%s 0 0 1 %s,%s' % tuple(map(fmt, (cx - r * 0.55, cy - r * 0.05,
                                                            r * 0.55, r * 0.55, cx - r * 0.05,
                                                            cy - r * 0.55))),
             stroke=WHITE, sw=1.1),
    ]


def printer(colour):
    return [
        rect(3.5, 0.5, 12.5, 6.5, WHITE, OUT),
        rect(0.5, 5.5, 15.5, 12.5, METAL, '#4b5563', rx=1.5),
        rect(3.5, 9.5, 12.5, 15.5, WHITE, OUT),
        circle(13, 7.8, 0.9, colour),
    ] + text_lines(5, 11, (11.5, 13.5))


def gear_path(cx, cy, ro, ri, n, hole):
    pitch = 2 * math.pi / n
    pts = []
    for i in range(n):
        a = i * pitch - math.pi / 2
        for da, r in ((-0.30, ri), (-0.17, ro), (0.17, ro), (0.30, ri)):
            pts.append((cx + r * math.cos(a + da * pitch), cy + r * math.sin(a + da * pitch)))
    d = 'M' + ' L'.join('%s,%s' % (fmt(x), fmt(y)) for x, y in pts) + ' Z'
    # The hole as a second sub-path, cut out with the even-odd rule.
    d += ' M%s,%s A%s,%s 0 1 0 %s,%s A%s,%s 0 1 0 %s,%s Z' % tuple(map(fmt, (
        cx + hole, cy, hole, hole, cx - hole, cy, hole, hole, cx + hole, cy)))
    return d


def gear(colour, cx=8, cy=8, ro=7.4, ri=5.4, n=8, hole=2.3):
    return [path(gear_path(cx, cy, ro, ri, n, hole), fill=colour, stroke=dark(colour), sw=1,
                 fill_rule='evenodd')]


def help_circle(colour, cx=8, cy=8, r=7):
    return [circle(cx, cy, r, colour, dark(colour)), ctext('?', cx, cy, r * 1.25, WHITE, 1.9)]


def straight_arrow(colour, direction='right'):
    shape = [poly([(1.5, 6), (8.5, 6), (8.5, 2.2), (14.5, 8), (8.5, 13.8), (8.5, 10), (1.5, 10)],
                  colour, dark(colour))]
    return rotate(shape, {'right': 0, 'down': 90, 'left': 180, 'up': 270}[direction])


def circular_arrow(colour, cx=8, cy=8, r=5.2, start=20, end=300, sw=2.2, head=3.0):
    a0, a1 = math.radians(start), math.radians(end)
    p0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
    p1 = (cx + r * math.cos(a1), cy + r * math.sin(a1))
    large = 1 if (end - start) % 360 > 180 else 0
    tangent = (-math.sin(a1), math.cos(a1))
    normal = (math.cos(a1), math.sin(a1))
    tip = (p1[0] + tangent[0] * head, p1[1] + tangent[1] * head)
    w = head * 0.8
    return [
        path('M%s,%s A%s,%s 0 %d 1 %s,%s' % (fmt(p0[0]), fmt(p0[1]), fmt(r), fmt(r), large,
                                             fmt(p1[0]), fmt(p1[1])), stroke=colour, sw=sw,
             cap='butt'),
        poly([tip, (p1[0] + normal[0] * w, p1[1] + normal[1] * w),
              (p1[0] - normal[0] * w, p1[1] - normal[1] * w)], colour),
    ]


def globe(colour, cx=8, cy=8, r=7):
    d = dark(colour, 0.2)
    h = r * 0.5
    c = math.sqrt(r * r - h * h)
    return [
        circle(cx, cy, r, light(colour, 0.7), d, 1.2),
        el('ellipse', cx=cx, cy=cy, rx=r * 0.45, ry=r, fill='none', stroke=d, stroke_width=1),
        line(cx, cy - r, cx, cy + r, d, 1),
        line(cx - r, cy, cx + r, cy, d, 1),
        line(cx - c, cy - h, cx + c, cy - h, d, 0.9),
        line(cx - c, cy + h, cx + c, cy + h, d, 0.9),
    ]


def window(colour, x0=0.5, y0=1.5, x1=15.5, y1=14.5, fill=WHITE):
    return [
        rect(x0, y0, x1, y1, fill, OUT, rx=1),
        rect(x0, y0, x1, y0 + 3, colour, OUT, rx=1),
    ]


def server(colour):
    items = []
    for y0 in (1.5, 8.5):
        items += [rect(1.5, y0, 14.5, y0 + 6, '#9aa6b2', OUT, rx=1),
                  line(4, y0 + 3, 9, y0 + 3, '#4b5563', 1.2, cap='butt'),
                  circle(11.8, y0 + 3, 1.2, colour)]
    return items


def cylinder(colour, x0=2.5, x1=13.5, y0=3.5, y1=12.5, ry=2.2):
    rx = (x1 - x0) / 2
    cx = (x0 + x1) / 2
    return [
        path('M%s,%s V%s A%s,%s 0 0 0 %s,%s V%s Z' % tuple(map(fmt, (
            x0, y0, y1, rx, ry, x1, y1, y0))), fill=colour, stroke=dark(colour)),
        path('M%s,%s A%s,%s 0 0 0 %s,%s' % tuple(map(fmt, (x0, (y0 + y1) / 2, rx, ry, x1,
                                                            (y0 + y1) / 2))),
             stroke=light(colour, 0.5), sw=1),
        el('ellipse', cx=cx, cy=y0, rx=rx, ry=ry, fill=light(colour, 0.45), stroke=dark(colour),
           stroke_width=1),
    ]


def monitor(colour):
    return [
        rect(5.5, 11.5, 10.5, 13.5, METAL, OUT),
        rect(3.5, 13.5, 12.5, 15.5, METAL, OUT, rx=0.8),
        rect(0.5, 1.5, 15.5, 11.5, '#4b5563', '#2d333b', rx=1),
        rect(2, 3, 14, 10, light(colour, 0.45)),
    ]


def house(colour):
    return [
        rect(3.5, 7.5, 12.5, 14.5, WHITE, OUT),
        rect(6.5, 10, 9.5, 14.5, colour, dark(colour)),
        poly([(0.8, 8.2), (8, 1.2), (15.2, 8.2)], colour, dark(colour)),
    ]


def plug(colour, apart=False):
    shift = 1.5 if apart else 0
    left = [line(-0.5, 8, 1.5 - shift, 8, INK, 1.6, cap='butt'),
            rect(1.5 - shift, 4.5, 6.5 - shift, 11.5, colour, dark(colour), rx=1.2),
            line(6.5 - shift, 6.5, 9.5 - shift, 6.5, INK, 1.4, cap='butt'),
            line(6.5 - shift, 9.5, 9.5 - shift, 9.5, INK, 1.4, cap='butt')]
    right = [rect(9.5 + shift, 4.5, 14.5 + shift, 11.5, light(colour, 0.35), dark(colour),
                  rx=1.2),
             line(14.5 + shift, 8, 16.5, 8, INK, 1.6, cap='butt')]
    sparks = [line(8, 1, 8, 3, RED, 1.2), line(8, 13, 8, 15, RED, 1.2)] if apart else []
    return left + right + sparks


def clock(colour, cx=8, cy=8, r=6.8):
    return [circle(cx, cy, r, WHITE, colour, 1.6),
            line(cx, cy, cx, cy - r * 0.62, INK, 1.4),
            line(cx, cy, cx + r * 0.45, cy + r * 0.25, INK, 1.4),
            circle(cx, cy, 0.9, INK)]


def star_points(cx, cy, ro, ri, n=5):
    pts = []
    for i in range(2 * n):
        a = -math.pi / 2 + i * math.pi / n
        r = ro if i % 2 == 0 else ri
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(colour, cx=8, cy=8.4, ro=7.4, ri=3.1):
    return [poly(star_points(cx, cy, ro, ri), colour, dark(colour))]


def eye(colour):
    return [path('M0.5,8 Q8,0.2 15.5,8 Q8,15.8 0.5,8 Z', fill=WHITE, stroke=OUT),
            circle(8, 8, 3.2, colour, dark(colour)),
            circle(8, 8, 1.4, INK), circle(9, 7, 0.6, WHITE)]


def bug(colour):
    legs = []
    for y, dx in ((7.5, 0), (10.5, 0.4), (13.5, 0)):
        legs += [line(1, y - 1 + dx, 4.5, y, INK, 1.2), line(15, y - 1 + dx, 11.5, y, INK, 1.2)]
    return legs + [
        line(6.5, 2.5, 5, 0.6, INK, 1.1), line(9.5, 2.5, 11, 0.6, INK, 1.1),
        circle(8, 4.3, 2.4, INK),
        el('ellipse', cx=8, cy=10, rx=4.2, ry=5.2, fill=colour, stroke=dark(colour),
           stroke_width=1),
        line(8, 5.6, 8, 15, dark(colour), 1),
    ]


def lightbulb():
    yellow = '#f7cf3b'
    return [
        circle(8, 6.2, 5.4, yellow, dark(yellow, 0.35)),
        rect(5.5, 10.5, 10.5, 12.5, yellow, dark(yellow, 0.35)),
        rect(5.5, 12.5, 10.5, 14.5, METAL, OUT),
        line(6.5, 15.5, 9.5, 15.5, OUT, 1),
        path('M5.5,6.2 A2.5,2.5 0 0 1 8,3.7', stroke=WHITE, sw=1.2),
    ]


def book(colour):
    return [
        rect(2.5, 0.5, 13.5, 15.5, colour, dark(colour), rx=1),
        rect(2.5, 0.5, 4.5, 15.5, dark(colour, 0.2)),
        rect(6.5, 3.5, 11.5, 6.5, WHITE),
        rect(2.5, 0.5, 13.5, 15.5, 'none', dark(colour), rx=1),
    ]


def bubble(colour, fill=None):
    return [path('M2,1.5 H14 Q15.5,1.5 15.5,3 V10 Q15.5,11.5 14,11.5 H7.5 L3.5,15 V11.5 H2 '
                 'Q0.5,11.5 0.5,10 V3 Q0.5,1.5 2,1.5 Z', fill=fill or light(colour, 0.8),
                 stroke=dark(colour, 0.1))]


def funnel(colour):
    return [poly([(0.8, 1.5), (15.2, 1.5), (9.5, 8), (9.5, 13.5), (6.5, 15.2), (6.5, 8)],
                 colour, dark(colour))]


def chain(colour):
    links = [rect(0.8, 5.5, 9.2, 10.5, 'none', colour, 1.8, rx=2.5),
             rect(6.8, 5.5, 15.2, 10.5, 'none', dark(colour, 0.15), 1.8, rx=2.5)]
    return rotate(links, -45)


def picture(colour):
    return [
        rect(0.5, 2.5, 15.5, 13.5, '#dff0fb', OUT),
        poly([(1, 13), (5.5, 7), (8.5, 10.5), (10.5, 8.5), (15, 13)], '#4caf50', None),
        circle(11.8, 5.6, 1.6, '#f6c343'),
        rect(0.5, 2.5, 15.5, 13.5, 'none', OUT),
    ] + ([line(1, 13.5, 15, 13.5, colour, 1, cap='butt')] if colour else [])


def grid_table(colour):
    return [
        rect(0.5, 1.5, 15.5, 14.5, WHITE, OUT),
        rect(0.5, 1.5, 15.5, 5, colour, OUT),
        line(0.5, 8.5, 15.5, 8.5, TEXT_LINE, 1, 'butt'),
        line(0.5, 11.5, 15.5, 11.5, TEXT_LINE, 1, 'butt'),
        line(5.5, 5, 5.5, 14.5, TEXT_LINE, 1, 'butt'),
        line(10.5, 5, 10.5, 14.5, TEXT_LINE, 1, 'butt'),
        rect(0.5, 1.5, 15.5, 14.5, 'none', OUT),
    ]


def bars(xs, ys, sw=1.6, colour=INK):
    """Text lines of the given (x0, x1) spans at the given ys."""
    return [line(x0, y, x1, y, colour, sw, 'butt') for (x0, x1), y in zip(xs, ys)]


BAR_Y = (2.5, 6, 9.5, 13)


def align(kind):
    spans = {
        'left': [(1, 15), (1, 10), (1, 15), (1, 8)],
        'center': [(1, 15), (4, 12), (1, 15), (5, 11)],
        'right': [(1, 15), (6, 15), (1, 15), (8, 15)],
        'justify': [(1, 15), (1, 15), (1, 15), (1, 15)],
    }[kind]
    return bars(spans, BAR_Y)


def indent(colour, outdent=False):
    arrow = [(1, 5.2), (4.6, 7.75), (1, 10.3)] if not outdent else [(4.6, 5.2), (1, 7.75),
                                                                       (4.6, 10.3)]
    return bars([(1, 15), (7, 15), (7, 15), (1, 15)], (1.5, 6, 9.5, 14)) \
        + [poly(arrow, colour, dark(colour), 0.6)]


def wrap(colour):
    return [
        line(1, 3, 15, 3, INK, 1.6, 'butt'),
        path('M1,8 H11.5 Q14.5,8 14.5,10.5 Q14.5,13 11.5,13 H8.5', stroke=colour, sw=1.8,
             cap='butt'),
        poly([(5.4, 13), (9, 10.2), (9, 15.8)], colour),
        line(1, 13, 4, 13, INK, 1.6, 'butt'),
    ]


def slashes(colour):
    return [line(7, 1.5, 2.5, 14.5, colour, 2.2), line(13.5, 1.5, 9, 14.5, colour, 2.2)]


def cube(colour):
    return [
        poly([(8, 0.8), (15, 4.2), (8, 7.6), (1, 4.2)], light(colour, 0.35), dark(colour)),
        poly([(1, 4.2), (8, 7.6), (8, 15.2), (1, 11.8)], colour, dark(colour)),
        poly([(8, 7.6), (15, 4.2), (15, 11.8), (8, 15.2)], dark(colour, 0.2), dark(colour)),
    ]


def briefcase(colour):
    return [
        rect(5.5, 1.5, 10.5, 5, 'none', dark(colour), 1.4, rx=1),
        rect(0.5, 4.5, 15.5, 14.5, colour, dark(colour), rx=1.5),
        line(0.5, 8.5, 15.5, 8.5, dark(colour), 1, 'butt'),
        rect(6.5, 7, 9.5, 10, light(colour, 0.6), dark(colour)),
    ]


def pencil(colour):
    horizontal = [
        poly([(0.8, 8), (4.3, 5.5), (4.3, 10.5)], '#f3d7a5', '#8a6a3a', 0.8),
        poly([(0.8, 8), (2.2, 7), (2.2, 9)], INK),
        rect(4.3, 5.5, 12.5, 10.5, colour, dark(colour)),
        rect(12.5, 5.5, 15.2, 10.5, '#f2a0a8', dark(colour)),
    ]
    return rotate(horizontal, -45)


def eraser():
    return rotate([rect(1, 5, 8, 11, '#f08c96', '#a44a55', rx=1),
                   rect(8, 5, 15, 11, WHITE, '#7d8793', rx=1)], -35) \
        + [line(1, 15, 9, 15, TEXT_LINE, 1, 'butt')]


def terminal():
    return [rect(0.5, 1.5, 15.5, 14.5, '#37474f', '#263238', rx=1.5),
            path('M3,5 L6,8 L3,11', stroke=WHITE, sw=1.5),
            line(7.5, 11.5, 12.5, 11.5, WHITE, 1.5, 'butt')]


def padlock(colour, cx=8, y0=1.5, s=1.0):
    w = 5.5 * s
    return [
        path('M%s,%s V%s A%s,%s 0 0 1 %s,%s V%s' % tuple(map(fmt, (
            cx - w * 0.55, y0 + 6 * s, y0 + 3 * s, w * 0.55, w * 0.55, cx + w * 0.55,
            y0 + 3 * s, y0 + 6 * s))), stroke=OUT, sw=1.6 * s),
        rect(cx - w, y0 + 6 * s, cx + w, y0 + 13.5 * s, colour, dark(colour), rx=1),
        circle(cx, y0 + 9.6 * s, 1.1 * s, dark(colour, 0.55)),
    ]


def step(colour, kind):
    dot = [circle(8, 13.6, 2, INK)]
    if kind == 'into':
        return dot + [line(8, 0.8, 8, 6.5, colour, 2.2, 'butt'),
                      poly([(3.8, 6), (12.2, 6), (8, 10.6)], colour, dark(colour), 0.6)]
    if kind == 'out':
        return dot + [line(8, 10, 8, 5, colour, 2.2, 'butt'),
                      poly([(3.8, 5.5), (12.2, 5.5), (8, 0.8)], colour, dark(colour), 0.6)]
    return dot + [path('M2,10 Q2,2.5 8,2.5 Q13,2.5 13,6.8', stroke=colour, sw=2.2, cap='butt'),
                  poly([(9.2, 6.4), (16, 6.4), (12.6, 10.8)], colour, dark(colour), 0.6)]


def plus_minus_box(sign):
    items = [rect(3.5, 3.5, 12.5, 12.5, WHITE, '#7d8793'), line(5.5, 8, 10.5, 8, INK, 1.3, 'butt')]
    if sign == '+':
        items.append(line(8, 5.5, 8, 10.5, INK, 1.3, 'butt'))
    return items


def letter_tile(colour, s, shape='square', h=8.2):
    if shape == 'circle':
        tile = circle(8, 8, 7.3, colour, dark(colour))
    elif shape == 'hex':
        pts = [(8 + 7.6 * math.cos(math.radians(a)), 8 + 7.6 * math.sin(math.radians(a)))
               for a in range(30, 390, 60)]
        tile = poly(pts, colour, dark(colour))
    else:
        tile = rect(1, 1, 15, 15, colour, dark(colour), rx=2.5)
    # Chevrons pointing apart need more room between them to read as two signs.
    gap = 2.8 if s == '<>' else GLYPH_GAP
    if len(s) > 1:
        h = min(h, 130 / (len(s) * GLYPH_W + (len(s) - 1) * gap))
    return [tile, ctext(s, 8, 8, h, WHITE, 1.8 if len(s) == 1 else 1.5, gap)]


def quote_marks(colour):
    one = [circle(0, 0, 2.5, colour), path('M-2.4,0.2 Q-2.6,-4.5 2,-5.8', stroke=colour, sw=1.8)]
    return group(one, 'translate(4 9.5)') + group(one, 'translate(11.5 9.5)')


def pilcrow(colour):
    return [path('M9,2 V15 M12.5,2 V15', stroke=colour, sw=1.6, cap='butt'),
            path('M14,2 H6.5 Q2.5,2 2.5,5.25 Q2.5,8.5 6.5,8.5 H9.8 V2', fill=colour),
            line(6.5, 2, 14.5, 2, colour, 1.6, 'butt')]


def anchor(colour):
    return [circle(8, 2.8, 1.8, 'none', colour, 1.5),
            line(8, 4.6, 8, 14.6, colour, 1.6, 'butt'),
            line(4.5, 7, 11.5, 7, colour, 1.6),
            path('M2,9.8 Q2.5,14.6 8,14.6 Q13.5,14.6 14,9.8', stroke=colour, sw=1.6),
            poly([(0.8, 11), (2, 8.4), (3.6, 10.6)], colour),
            poly([(15.2, 11), (14, 8.4), (12.4, 10.6)], colour)]


def checkbox(colour):
    return [rect(1.5, 1.5, 14.5, 14.5, WHITE, OUT, rx=1.5),
            path('M4,8.2 L7,11.2 L12.2,4.8', stroke=colour, sw=2.2)]


def input_field(colour):
    return [rect(0.5, 4.5, 15.5, 11.5, WHITE, OUT, rx=1),
            line(3.5, 6.5, 3.5, 9.5, INK, 1.2, 'butt'),
            line(2.5, 6.5, 4.5, 6.5, INK, 0.9, 'butt'), line(2.5, 9.5, 4.5, 9.5, INK, 0.9, 'butt'),
            line(6.5, 8, 12.5, 8, light(colour, 0.3), 1.5, 'butt')]


def button(colour):
    return [rect(0.5, 4.5, 15.5, 12.5, dark(colour, 0.25), None, rx=2),
            rect(0.5, 3.5, 15.5, 11.5, light(colour, 0.25), dark(colour), rx=2),
            line(5, 7.5, 11, 7.5, WHITE, 1.6, 'butt')]


def form(colour):
    return window(colour) + [rect(2.5, 6.5, 13.5, 8.5, WHITE, '#7d8793'),
                             rect(2.5, 10, 8.5, 12.5, light(colour, 0.3), dark(colour), rx=1)]


def bullet_list(colour, numbered=False):
    ys = (3, 8, 13)
    items = bars([(6, 15)] * 3, ys)
    if numbered:
        for i, y in enumerate(ys):
            items += text('123'[i], 1, y - 2.2, 4.4, colour, 1.1)
    else:
        items += [circle(2.5, y, 1.7, colour) for y in ys]
    return items


def layers(colour):
    return [rect(0.5, 10.5, 15.5, 14.5, WHITE, OUT),
            rect(0.5, 5.5, 15.5, 9.5, WHITE, OUT),
            rect(0.5, 0.5, 15.5, 4.5, colour, dark(colour))] \
        + text_lines(2.5, 10, (7.5, 12.5), TEXT_LINE, 1)


def door_exit(colour):
    return [rect(1.5, 0.5, 9.5, 15.5, '#c49064', '#7d5a33'),
            rect(3, 2, 8, 7, '#d8ab82', None), rect(3, 8.5, 8, 14, '#d8ab82', None),
            line(7.5, 8.1, 15, 8.1, colour, 2.2, 'butt'),
            poly([(15.8, 8.1), (11.8, 4.4), (11.8, 11.8)], colour, dark(colour), 0.6)]


def corners(colour):
    one = [poly([(1, 1), (6.5, 1), (4.6, 2.9), (7, 5.3), (5.3, 7), (2.9, 4.6), (1, 6.5)],
                colour, dark(colour), 0.8)]
    return one + rotate(one, 90) + rotate(one, 180) + rotate(one, 270)


def panes(colour, vertical=True):
    if vertical:
        items = [rect(0.5, 0.5, 7, 15.5, WHITE, OUT), rect(9, 0.5, 15.5, 15.5, WHITE, OUT)]
        items += text_lines(2, 5.5, (3.5, 12.5)) + text_lines(10.5, 14, (3.5, 12.5))
        items += [line(8, 4, 8, 12, colour, 1.8, 'butt'),
                  poly([(5, 5), (8, 1.2), (11, 5)], colour), poly([(5, 11), (8, 14.8), (11, 11)],
                                                                 colour)]
    else:
        items = [rect(0.5, 0.5, 15.5, 7, WHITE, OUT), rect(0.5, 9, 15.5, 15.5, WHITE, OUT)]
        items += [line(2.5, 3.5, 2.5, 4.5, TEXT_LINE), line(2.5, 12, 2.5, 13, TEXT_LINE)]
        items += [line(4, 8, 12, 8, colour, 1.8, 'butt'),
                  poly([(5, 5), (1.2, 8), (5, 11)], colour), poly([(11, 5), (14.8, 8), (11, 11)],
                                                                 colour)]
    return items


def tray_arrow(colour, up):
    tray = [path('M1.5,10.5 V14.5 H14.5 V10.5', stroke=INK, sw=1.6, cap='butt', join='miter')]
    arrow = [line(8, 2, 8, 9, colour, 2.4, 'butt')]
    if up:
        arrow = [line(8, 5, 8, 12, colour, 2.4, 'butt'),
                 poly([(3.6, 6), (12.4, 6), (8, 1)], colour, dark(colour), 0.6)]
    else:
        arrow += [poly([(3.6, 7.5), (12.4, 7.5), (8, 12.5)], colour, dark(colour), 0.6)]
    return tray + arrow


def git_commit(colour):
    return [line(0.5, 8, 15.5, 8, colour, 1.8, 'butt'), circle(8, 8, 3.6, WHITE, colour, 2)]


def git_branch(colour):
    return [line(4.5, 3, 4.5, 13, colour, 1.8, 'butt'),
            path('M11.5,5 Q11.5,10.5 4.5,10.5', stroke=colour, sw=1.8),
            circle(4.5, 2.8, 2.1, WHITE, colour, 1.6), circle(4.5, 13.2, 2.1, WHITE, colour, 1.6),
            circle(11.5, 4.2, 2.1, WHITE, colour, 1.6)]


def git_merge(colour):
    return [line(4.5, 3, 4.5, 13, colour, 1.8, 'butt'),
            path('M11.5,3.5 Q11.5,8.5 4.5,10', stroke=colour, sw=1.8),
            circle(4.5, 2.8, 2.1, WHITE, colour, 1.6), circle(11.5, 2.8, 2.1, WHITE, colour, 1.6),
            circle(4.5, 13.2, 2.1, colour, dark(colour), 1)]


def git_sync(colour, up):
    items = [line(1, 14.5, 15, 14.5, INK, 1.6, 'butt'), circle(8, 14.5, 1.6, WHITE, INK, 1.2)]
    if up:
        items += [line(8, 11.5, 8, 5.5, colour, 2.4, 'butt'),
                  poly([(3.6, 6.5), (12.4, 6.5), (8, 1)], colour, dark(colour), 0.6)]
    else:
        items += [line(8, 0.8, 8, 6.5, colour, 2.4, 'butt'),
                  poly([(3.6, 6), (12.4, 6), (8, 11.4)], colour, dark(colour), 0.6)]
    return items


def diff_page():
    return page() + [line(5.5, 5.5, 10.5, 5.5, GREEN, 1.8, 'butt'),
                     line(8, 3, 8, 8, GREEN, 1.8, 'butt'),
                     line(5.5, 11.5, 10.5, 11.5, RED, 1.8, 'butt')]


def sticky_note():
    yellow = '#f9dc5c'
    return [path('M1.5,1.5 H14.5 V10.5 L10.5,14.5 H1.5 Z', fill=yellow, stroke=dark(yellow, 0.4)),
            path('M14.5,10.5 H10.5 V14.5', fill=dark(yellow, 0.12), stroke=dark(yellow, 0.4)),
            line(4, 5, 12, 5, dark(yellow, 0.45), 1, 'butt'),
            line(4, 8, 10, 8, dark(yellow, 0.45), 1, 'butt')]


def flag(colour):
    return [line(3, 1, 3, 15.5, INK, 1.6, 'butt'),
            path('M3.5,1.5 Q6.5,0 9,1.8 Q11.5,3.5 14.5,2 V9 Q11.5,10.5 9,8.8 Q6.5,7 3.5,8.5 Z',
                 fill=colour, stroke=dark(colour))]


def ribbon(colour, x0=3.5, x1=12.5, y0=0.5, y1=15.2, notch=3.6):
    cx = (x0 + x1) / 2
    return [path('M%s,%s H%s V%s L%s,%s L%s,%s Z' % tuple(map(fmt, (
        x0, y0, x1, y1, cx, y1 - notch, x0, y1))), fill=colour, stroke=dark(colour))]


def browser_window(colour, inner=None):
    return [rect(0.5, 1.5, 15.5, 14.5, WHITE, OUT, rx=1),
            rect(0.5, 1.5, 15.5, 4.5, light(colour, 0.3), OUT, rx=1),
            circle(2.6, 3, 0.7, WHITE), circle(4.6, 3, 0.7, WHITE)] + (inner or [])


def phone(colour):
    return [rect(4.5, 0.5, 11.5, 15.5, INK, '#222831', rx=1.5),
            rect(5.5, 2.5, 10.5, 12.5, light(colour, 0.45)),
            circle(8, 14, 0.7, WHITE)]


def compass(colour):
    return [circle(8, 8, 7, WHITE, dark(colour, 0.2), 1.4),
            poly([(8, 2.4), (10, 8), (6, 8)], RED),
            poly([(8, 13.6), (10, 8), (6, 8)], colour),
            circle(8, 8, 1, INK)]


def hexagon(colour, r=7.6):
    pts = [(8 + r * math.cos(math.radians(a)), 8 + r * math.sin(math.radians(a)))
           for a in range(-90, 270, 60)]
    return [poly(pts, colour, dark(colour))]


def ordered_letters(colour):
    return text('A', 0.8, 0.8, 5.6, INK, 1.4) + text('Z', 0.8, 9.4, 5.6, INK, 1.4) \
        + [line(11.5, 1, 11.5, 11, colour, 2, 'butt'),
           poly([(8.3, 10), (14.7, 10), (11.5, 15)], colour)]


def join_lines(colour):
    return [line(1, 2.5, 8, 2.5, INK, 1.6, 'butt'), line(1, 6.5, 8, 6.5, INK, 1.6, 'butt'),
            path('M9,2.5 Q12.5,2.5 12.5,6.5 V8.5', stroke=colour, sw=1.6),
            path('M9,6.5 Q12.5,6.5 12.5,8.5', stroke=colour, sw=1.6),
            poly([(9.5, 8.5), (15.5, 8.5), (12.5, 11.8)], colour),
            line(1, 14, 15, 14, INK, 1.6, 'butt')]


def trim(colour):
    return bars([(1, 9), (1, 11), (1, 8)], (3, 8, 13)) \
        + [circle(x, y, 0.8, TEXT_LINE) for y in (3, 13) for x in (11, 13.5)] \
        + [line(12.5, 6.5, 15.5, 9.5, colour, 1.6), line(15.5, 6.5, 12.5, 9.5, colour, 1.6)]


# ---------------------------------------------------------------- badges

def badge(kind, colour, cx=11.6, cy=11.6, r=4.2):
    w = WHITE
    ring = [circle(cx, cy, r + 0.9, WHITE), circle(cx, cy, r, colour, dark(colour), 0.8)]
    s = r * 0.5
    marks = {
        'plus': [line(cx - s, cy, cx + s, cy, w, 1.6, 'butt'),
                 line(cx, cy - s, cx, cy + s, w, 1.6, 'butt')],
        'minus': [line(cx - s, cy, cx + s, cy, w, 1.6, 'butt')],
        'x': [line(cx - s * 0.8, cy - s * 0.8, cx + s * 0.8, cy + s * 0.8, w, 1.5),
              line(cx - s * 0.8, cy + s * 0.8, cx + s * 0.8, cy - s * 0.8, w, 1.5)],
        'check': [path('M%s,%s L%s,%s L%s,%s' % tuple(map(fmt, (
            cx - s, cy, cx - s * 0.25, cy + s * 0.8, cx + s, cy - s * 0.75))), stroke=w, sw=1.5)],
        'play': [poly([(cx - s * 0.6, cy - s), (cx + s, cy), (cx - s * 0.6, cy + s)], w)],
        'star': [poly(star_points(cx, cy + 0.2, s * 1.25, s * 0.55), w)],
        'question': ctext('?', cx, cy, r * 1.35, w, 1.3),
        'exclaim': ctext('!', cx, cy, r * 1.35, w, 1.4),
        'refresh': circular_arrow(w, cx, cy, s * 0.9, 60, 320, 1.4, 1.9),
        'gear': [path(gear_path(cx, cy, s * 1.25, s * 0.85, 6, s * 0.45), fill=w,
                      fill_rule='evenodd')],
        'lock': [path('M%s,%s V%s A%s,%s 0 0 1 %s,%s V%s' % tuple(map(fmt, (
            cx - s * 0.55, cy, cy - s * 0.5, s * 0.55, s * 0.55, cx + s * 0.55, cy - s * 0.5,
            cy))), stroke=w, sw=1.0),
            rect(cx - s * 0.9, cy - s * 0.1, cx + s * 0.9, cy + s * 0.95, w)],
        'list': [line(cx - s, cy - s * 0.6, cx + s, cy - s * 0.6, w, 1.1, 'butt'),
                 line(cx - s, cy, cx + s, cy, w, 1.1, 'butt'),
                 line(cx - s, cy + s * 0.6, cx + s, cy + s * 0.6, w, 1.1, 'butt')],
        'pencil': [line(cx - s * 0.8, cy + s * 0.8, cx + s * 0.8, cy - s * 0.8, w, 1.6)],
        'swap': [path('M%s,%s H%s' % tuple(map(fmt, (cx - s, cy - s * 0.45, cx + s * 0.4))),
                      stroke=w, sw=1.1),
                 poly([(cx + s, cy - s * 0.45), (cx + s * 0.2, cy - s), (cx + s * 0.2, cy + s * 0.1)],
                      w),
                 path('M%s,%s H%s' % tuple(map(fmt, (cx + s, cy + s * 0.45, cx - s * 0.4))),
                      stroke=w, sw=1.1),
                 poly([(cx - s, cy + s * 0.45), (cx - s * 0.2, cy - s * 0.1),
                       (cx - s * 0.2, cy + s)], w)],
    }
    for d, deg in (('right', 0), ('down', 90), ('left', 180), ('up', 270)):
        marks[d] = rotate([line(cx - s, cy, cx + s * 0.5, cy, w, 1.5, 'butt'),
                           poly([(cx + s * 1.1, cy), (cx + s * 0.1, cy - s * 0.9),
                                 (cx + s * 0.1, cy + s * 0.9)], w)], deg, cx, cy)
    return ring + marks[kind]


def with_badge(items, kind, colour):
    return list(items) + badge(kind, colour)


def small(items, scale=0.78, x=0, y=0):
    """The pictogram shrunk towards the top-left corner, leaving room for a badge."""
    return place(items, x, y, scale)


# ---------------------------------------------------------------- the icon table
# Each row: key, meaning, drawing. Family accent colours first.

C = {
    'acitems': '#8254b8',
    'bookmark_tlb': '#3a86d8',
    'bookmarks3': '#16a0b5',
    'browsers_icons': '#2f9e6e',
    'browsers_icons_16': '#4f9a2a',
    'caicons': '#e0a800',
    'connectiontype': '#6a5acd',
    'dbgcommand': '#3a9d3f',
    'dynhelp': '#2f7fd1',
    'explorericons': '#d08a12',
    'dirview': '#c56b1f',
    'filetypes': '#607d8b',
    'find': '#2e78c7',
    'ftp': '#d2691e',
    'git': '#e05d2c',
    'fullscreen': '#4b6475',
    'htmltoolbar': '#e4572e',
    'intellisense': '#9b4fb8',
    'main': '#3b7dd8',
    'navtoolbar': '#2a89b8',
    'nodejs': '#5fa04e',
    'output': '#546e7a',
    'projectbar': '#b5651d',
    'portfolio': '#b83b3b',
    'syn_scroll': '#16a085',
    'tbtextedit': '#7048a8',
    'todo': '#e67e22',
    'tree': '#5f6b7a',
}


def family_main():
    c = C['main']
    return [
        ('new file', with_badge(small(page()), 'plus', GREEN)),
        ('open', folder(opened=True)),
        ('save', disk(c)),
        ('save all', disk(light(c, 0.3), 0.5, 0.5, 10.5, 10.5) + disk(c, 5.5, 5.5, 15.5, 15.5)),
        ('close', with_badge(small(page_text()), 'x', RED)),
        ('cut', scissors(c)),
        ('copy', copy_pages()),
        ('paste', clipboard(c)),
        ('undo', curved_arrow(c)),
        ('redo', mirror(curved_arrow(c))),
        ('find', magnifier(c)),
        ('replace', magnifier(c, 5.8, 5.8, 4.4, 9.6) + group(pencil('#f2b33d'),
                                                           'translate(6.2 6.2) scale(0.62)')),
        ('print', printer(c)),
        ('preferences', gear(METAL)),
        ('help', help_circle(c)),
        ('close all', with_badge(copy_pages(), 'x', RED)),
        ('new project', with_badge(small(cube(C['projectbar'])), 'plus', GREEN)),
        ('open project', with_badge(small(cube(C['projectbar'])), 'up', c)),
        ('select all', [path('M1.5,1.5 H14.5 V14.5 H1.5 Z', fill=WHITE, stroke=OUT,
                             stroke_dasharray='2,1.5', cap='butt'),
                        rect(3.5, 3.5, 12.5, 12.5, light(c, 0.55))]
         + text_lines(4.5, 11.5, (5.5, 8, 10.5), dark(c, 0.1), 1)),
        ('go to line', page_text(4.5, 0.5, 15.5, 15.5)
         + [line(0.5, 8, 5, 8, c, 2, 'butt'), poly([(4.5, 4.8), (8.6, 8), (4.5, 11.2)], c)]),
        ('find in files', folder() + magnifier(c, 10, 9.6, 3.4, 15.2, 2.2)),
        ('toggle bookmark', ribbon(C['bookmark_tlb'])),
        ('full screen', corners(c)),
        ('word wrap', wrap(c)),
        ('indent', indent(c)),
        ('outdent', indent(c, True)),
        ('comment', slashes(GREEN)),
        ('uncomment', with_badge(slashes(light(GREEN, 0.3)), 'x', RED)),
        ('reload', with_badge(small(page_text()), 'refresh', c)),
        ('exit', door_exit(c)),
    ]


def family_acitems():
    c = C['acitems']
    tiles = [('function', 'F', 'circle'), ('method', 'M', 'circle'), ('variable', 'V', 'square'),
             ('class', 'C', 'hex'), ('interface', 'I', 'hex'), ('keyword', 'K', 'square'),
             ('property', 'P', 'square'), ('namespace', 'N', 'hex'), ('tag', 'T', 'square'),
             ('attribute', 'A', 'square'), ('enum', 'E', 'hex'), ('snippet', 'S', 'circle'),
             ('template', '{}', 'square'), ('php variable', '$', 'square'),
             ('css id', '#', 'square'), ('html element', '<>', 'square'),
             ('global', 'G', 'circle'), ('label', 'L', 'square'), ('use', 'U', 'square'),
             ('object', 'O', 'circle'), ('resource', 'R', 'square'), ('unknown', '?', 'circle'),
             ('define', 'D', 'square'), ('html entity', 'H', 'square'), ('javascript', 'J', 'hex')]
    shade = {'circle': light(c, 0.12), 'square': c, 'hex': dark(c, 0.15)}
    return [(name, letter_tile(shade[shape], s, shape)) for name, s, shape in tiles]


def family_bookmark_tlb():
    c = C['bookmark_tlb']
    r = small(ribbon(c), 0.85, 0, 0)
    return [
        ('toggle bookmark', ribbon(c)),
        ('next bookmark', with_badge(r, 'right', dark(c, 0.15))),
        ('previous bookmark', with_badge(r, 'left', dark(c, 0.15))),
        ('clear bookmarks', with_badge(r, 'x', RED)),
        ('bookmark list', with_badge(r, 'list', dark(c, 0.15))),
        ('next bookmark in file', with_badge(r, 'down', dark(c, 0.15))),
        ('previous bookmark in file', with_badge(r, 'up', dark(c, 0.15))),
    ]


def family_bookmarks3():
    c = C['bookmarks3']
    rows = [('bookmark', ribbon(c))]
    for digit in '0123456789':
        rows.append(('bookmark ' + digit, ribbon(c, 2.5, 13.5) + ctext(digit, 8, 6.4, 7, WHITE,
                                                                         1.6)))
    return rows


def family_browsers_icons():
    c = C['browsers_icons']
    return [
        ('browser', globe(c)),
        ('preview in browser', with_badge(globe(c), 'play', dark(c, 0.1))),
        ('browser window', browser_window(c, small(globe(c), 0.55, 4.4, 5.6))),
        ('reload in browser', with_badge(globe(c), 'refresh', dark(c, 0.1))),
        ('browser settings', with_badge(globe(c), 'gear', METAL)),
        ('compass', compass(c)),
        ('secure page', with_badge(globe(c), 'lock', dark(c, 0.25))),
        ('mobile preview', phone(c)),
    ]


def family_browsers_icons_16():
    c = C['browsers_icons_16']
    return [
        ('browser', globe(c)),
        ('browser window', browser_window(c, small(globe(c), 0.55, 4.4, 5.6))),
        ('favourite browser', with_badge(globe(c), 'star', '#e6a817')),
        ('default browser', with_badge(globe(c), 'check', dark(c, 0.1))),
        ('add browser', with_badge(globe(c), 'plus', dark(c, 0.1))),
    ]


def family_connectiontype():
    c = C['connectiontype']
    return [
        ('local', monitor(c)),
        ('ftp server', server(c)),
        ('secure server', with_badge(small(server(c), 0.85), 'lock', dark(c, 0.2))),
        ('plug', plug(c)),
    ]


def family_dbgcommand():
    c = C['dbgcommand']
    return [
        ('run', [poly([(3, 1.5), (14, 8), (3, 14.5)], c, dark(c))]),
        ('pause', [rect(3, 2.5, 6.5, 13.5, c, dark(c), rx=0.8),
                   rect(9.5, 2.5, 13, 13.5, c, dark(c), rx=0.8)]),
        ('stop', [rect(2.5, 2.5, 13.5, 13.5, RED, dark(RED), rx=1.5)]),
        ('step into', step(c, 'into')),
        ('step over', step(c, 'over')),
        ('step out', step(c, 'out')),
        ('run to cursor', [poly([(1, 2.5), (9.4, 8), (1, 13.5)], c, dark(c)),
                           path('M12.5,2 V14 M10.5,2 H14.5 M10.5,14 H14.5', stroke=INK, sw=1.4)]),
        ('toggle breakpoint', [circle(8, 8, 6.2, RED, dark(RED)),
                               path('M5,6.5 A3.4,3.4 0 0 1 8,4.2', stroke=light(RED, 0.5), sw=1.2)]),
        ('clear breakpoints', with_badge([circle(6.5, 6.5, 5.2, RED, dark(RED))], 'x', INK)),
        ('restart', circular_arrow(c, 8, 8, 5.4, 20, 300, 2.4, 3.2)),
        ('watch', eye(c)),
        ('call stack', layers(c)),
        ('debug session', bug(c)),
    ]


def family_dynhelp():
    c = C['dynhelp']
    return [
        ('help book', book(c)),
        ('help topic', bubble(c) + ctext('?', 8, 6.5, 7, c, 1.6)),
        ('help page', with_badge(small(page_text()), 'question', c)),
    ]


def family_explorericons():
    c = C['explorericons']
    return [
        ('folder', folder()),
        ('open folder', folder(opened=True)),
        ('drive', [rect(0.5, 4.5, 15.5, 11.5, '#aab4bf', OUT, rx=1.5),
                   line(2.5, 8, 9, 8, '#5b6673', 1.2, 'butt'), circle(12.5, 8, 1.3, c)]),
        ('computer', monitor(c)),
        ('network', globe(c)),
        ('parent folder', with_badge(small(folder(), 0.85), 'up', c)),
        ('refresh', circular_arrow(c)),
    ]


def family_dirview():
    c = C['dirview']
    return [
        ('folder', folder()),
        ('file', page_text()),
        ('up', straight_arrow(c, 'up')),
        ('refresh', circular_arrow(c)),
        ('home', house(c)),
        ('new folder', with_badge(small(folder(), 0.85), 'plus', GREEN)),
        ('delete', with_badge(small(page_text()), 'x', RED)),
        ('filter', funnel(c)),
    ]


def family_filetypes():
    p = page()

    def typed(glyph):
        return p + glyph

    return [
        ('text file', page_text()),
        ('html file', typed(ctext('<>', 8, 10, 5.6, '#e44d26', 1.5, 2.8))),
        ('php file', typed([el('ellipse', cx=8, cy=10, rx=5.2, ry=3.8, fill='#777bb4',
                               stroke=dark('#777bb4'), stroke_width=0.8)]
                           + ctext('P', 8, 10, 5, WHITE, 1.4))),
        ('css file', typed(ctext('#', 8, 10, 7, '#2965f1', 1.5))),
        ('javascript file', typed([rect(3.5, 6.5, 12.5, 14.5, '#f0d43a', dark('#f0d43a', 0.3))]
                                  + ctext('JS', 8, 10.5, 5, INK, 1.2, 1.2))),
        ('xml file', typed(ctext('</>', 8, 10, 5.4, '#0f9d8a', 1.4, 0.6))),
        ('sql file', typed(cylinder('#00758f', 4.5, 11.5, 6.5, 12.5, 1.6))),
        ('image file', typed(group(picture(None)[:3], 'translate(3.5 5.5) scale(0.56)'))),
        ('settings file', typed(gear(METAL, 8, 10, 4.2, 3, 7, 1.3))),
        ('json file', typed(ctext('{}', 8, 10, 7, '#8d6e00', 1.4, 1))),
        ('markdown file', typed(ctext('M', 8, 10, 6.4, '#37474f', 1.5))),
        ('unknown file', typed(ctext('?', 8, 9.5, 7, '#7d8793', 1.6))),
    ]


def family_find():
    c = C['find']
    return [
        ('find', magnifier(c)),
        ('find next', with_badge(magnifier(c, 5.5, 5.5, 4.2, 11), 'right', c)),
        ('find in files', copy_pages() + magnifier(c, 10, 9.6, 3.4, 15.2, 2.2)),
    ]


def family_ftp():
    c = C['ftp']
    return [
        ('server', server(c)),
        ('connect', plug(c)),
        ('disconnect', plug(c, apart=True)),
        ('upload', tray_arrow(c, True)),
        ('download', tray_arrow(c, False)),
        ('refresh', circular_arrow(c)),
        ('new folder', with_badge(small(folder(), 0.85), 'plus', GREEN)),
        ('delete', with_badge(small(page_text()), 'x', RED)),
    ]


def family_git():
    c = C['git']
    return [
        ('commit', git_commit(c)),
        ('push', git_sync(c, True)),
        ('pull', git_sync(c, False)),
        ('branch', git_branch(c)),
        ('merge', git_merge(c)),
        ('diff', diff_page()),
        ('history', clock(c)),
    ]


def family_htmltoolbar():
    c = C['htmltoolbar']
    return [
        ('bold', ctext('B', 8, 8, 12, INK, 2.6)),
        ('italic', ctext('I', 8, 8, 12, INK, 1.8, slant=0.25)),
        ('underline', ctext('U', 8, 6.5, 10, INK, 1.9) + [line(2, 14.5, 14, 14.5, c, 1.6, 'butt')]),
        ('strike through', ctext('S', 8, 8, 12, INK, 1.8) + [line(1.5, 8, 14.5, 8, c, 1.6)]),
        ('align left', align('left')),
        ('align centre', align('center')),
        ('align right', align('right')),
        ('justify', align('justify')),
        ('bulleted list', bullet_list(c)),
        ('numbered list', bullet_list(c, True)),
        ('link', chain(c)),
        ('image', picture(None)),
        ('table', grid_table(c)),
        ('horizontal rule', text_lines(1, 15, (2.5, 13.5), TEXT_LINE, 1.4)
         + [line(1, 8, 15, 8, c, 2.4, 'butt')]),
        ('line break', [path('M13.5,1.5 V8.5 H5', stroke=c, sw=2, cap='butt'),
                        poly([(0.8, 8.5), (5.4, 4.6), (5.4, 12.4)], c)]),
        ('anchor', anchor(c)),
        ('form', form(c)),
        ('text field', input_field(c)),
        ('button', button(c)),
        ('check box', checkbox(c)),
        ('comment', bubble(c) + [circle(x, 6.5, 1.1, c) for x in (4.5, 8, 11.5)]),
        ('font colour', ctext('A', 8, 5.5, 9, INK, 1.8) + [rect(1, 12, 15, 15.5, c, dark(c))]),
        ('heading', text('H', 0.8, 3, 10, INK, 1.8) + text('1', 9.2, 3, 10, c, 1.8)),
        ('paragraph', pilcrow(INK)),
        ('superscript', text('x', 0.5, 4.5, 11, INK, 1.8) + text('2', 10.2, 0.8, 6.4, c, 1.4)),
        ('subscript', text('x', 0.5, 0.5, 11, INK, 1.8) + text('2', 10.2, 8.8, 6.4, c, 1.4)),
        ('code', ctext('</>', 8, 8, 9, c, 1.8, 0.6)),
        ('quote', quote_marks(c)),
    ]


def family_intellisense():
    c = C['intellisense']
    return [
        ('list members', [rect(0.5, 0.5, 15.5, 15.5, WHITE, OUT)]
         + [rect(2.5, y - 1.5, 5.5, y + 1.5, col, dark(col), rx=0.5)
            for y, col in ((4, c), (8, '#2e78c7'), (12, '#3a9d3f'))]
         + text_lines(7, 13.5, (4, 8, 12), INK, 1.4)),
        ('parameter info', ctext('()', 8, 8, 12, c, 2, 0.5)
         + [circle(6.6, 8, 0.95, INK), circle(9.4, 8, 0.95, INK)]),
        ('quick info', bubble(c, WHITE) + text_lines(3.5, 12.5, (4.5, 8.5), c, 1.6)),
    ]


def family_navtoolbar():
    c = C['navtoolbar']
    circle_arrow = [circle(8, 8, 7.2, c, dark(c))]

    def nav(direction):
        return circle_arrow + rotate([line(4, 8, 10.5, 8, WHITE, 2, 'butt'),
                                      poly([(12.5, 8), (8.8, 4.3), (8.8, 11.7)], WHITE)],
                                     {'right': 0, 'down': 90, 'left': 180, 'up': 270}[direction])
    return [
        ('back', nav('left')),
        ('forward', nav('right')),
        ('up', nav('up')),
        ('home', house(c)),
        ('refresh', circular_arrow(c)),
        ('stop', [poly([(8 + 7.4 * math.cos(math.radians(a)), 8 + 7.4 * math.sin(math.radians(a)))
                        for a in range(22, 382, 45)], RED, dark(RED)),
                  line(5.2, 5.2, 10.8, 10.8, WHITE, 1.8), line(5.2, 10.8, 10.8, 5.2, WHITE, 1.8)]),
        ('go', straight_arrow(GREEN, 'right')),
        ('history', clock(c)),
        ('favourites', star('#f0b429')),
        ('open outside', browser_window(c) + [line(5, 12, 11.5, 5.5, c, 2),
                                              poly([(13, 4), (8, 5), (12, 9)], c)]),
    ]


def family_output():
    c = C['output']
    return [
        ('output window', terminal()),
        ('clear', eraser()),
        ('stop', [rect(2.5, 2.5, 13.5, 13.5, RED, dark(RED), rx=1.5)]),
        ('word wrap', wrap(c)),
        ('scroll to end', text_lines(1, 10, (2.5, 5.5, 8.5), INK, 1.6)
         + [line(12.5, 1, 12.5, 9, c, 2, 'butt'), poly([(9, 8.5), (16, 8.5), (12.5, 13)], c),
            line(1, 14.8, 15, 14.8, c, 1.6, 'butt')]),
    ]


def family_projectbar():
    c = C['projectbar']
    return [
        ('project', cube(c)),
        ('new project', with_badge(small(cube(c)), 'plus', GREEN)),
        ('open project', folder(opened=True) + small(cube(c), 0.5, 7.5, 0.5)),
        ('close project', with_badge(small(cube(c)), 'x', RED)),
        ('add file', with_badge(small(page_text()), 'plus', GREEN)),
        ('add folder', with_badge(small(folder(), 0.85), 'plus', GREEN)),
        ('remove from project', with_badge(small(page_text()), 'minus', RED)),
        ('project properties', with_badge(small(cube(c)), 'gear', METAL)),
    ]


def family_portfolio():
    c = C['portfolio']
    return [
        ('portfolio', briefcase(c)),
        ('add to portfolio', with_badge(small(briefcase(c), 0.85), 'plus', GREEN)),
        ('snippet', page() + ctext('{}', 8, 10, 7, c, 1.4, 1)),
        ('edit snippet', pencil('#f2b33d')),
        ('delete snippet', with_badge(small(page() + ctext('{}', 8, 10, 7, c, 1.4, 1)), 'x',
                                      RED)),
        ('insert snippet', page_text(5.5, 0.5, 15.5, 15.5)
         + [line(0.5, 8, 6, 8, c, 2, 'butt'), poly([(5.5, 4.6), (9.5, 8), (5.5, 11.4)], c)]),
        ('category', folder() + small(briefcase(c), 0.45, 7.2, 7.4)),
    ]


def family_tbtextedit():
    c = C['tbtextedit']
    return [
        ('upper case', with_badge(ctext('A', 5, 5.8, 10.5, INK, 1.9), 'up', c)),
        ('lower case', with_badge(text('a', 0.8, -1.2, 12, INK, 1.9), 'down', c)),
        ('indent', indent(c)),
        ('outdent', indent(c, True)),
        ('comment', slashes(GREEN)),
        ('uncomment', with_badge(slashes(light(GREEN, 0.3)), 'x', RED)),
        ('trim trailing spaces', trim(c)),
        ('sort lines', ordered_letters(c)),
        ('join lines', join_lines(c)),
        ('duplicate line', bars([(1, 15), (1, 11)], (2.5, 6.5))
         + [line(1, 6.5, 11, 6.5, c, 1.6, 'butt')] + badge('plus', c)),
        ('delete line', bars([(1, 15), (1, 15)], (2.5, 6.5)) + badge('x', RED)),
    ]


def family_todo():
    c = C['todo']
    return [
        ('to do', checkbox(c)),
        ('fix me', flag(RED)),
        ('note', sticky_note()),
    ]


def build_table():
    families = [
        ('acitems', family_acitems()),
        ('bookmark_tlb', family_bookmark_tlb()),
        ('bookmarks3', family_bookmarks3()),
        ('browsers_icons', family_browsers_icons()),
        ('browsers_icons_16', family_browsers_icons_16()),
        ('caicons', [('code assistant', lightbulb())]),
        ('connectiontype', family_connectiontype()),
        ('dbgcommand', family_dbgcommand()),
        ('dynhelp', family_dynhelp()),
        ('explorericons', family_explorericons()),
        ('dirview', family_dirview()),
        ('filetypes', family_filetypes()),
        ('find', family_find()),
        ('ftp', family_ftp()),
        ('git', family_git()),
        ('fullscreen', [('full screen', corners(C['fullscreen']))]),
        ('htmltoolbar', family_htmltoolbar()),
        ('intellisense', family_intellisense()),
        ('main', family_main()),
        ('navtoolbar', family_navtoolbar()),
        ('nodejs', [('node.js', hexagon(C['nodejs']) + ctext('JS', 8, 8, 6.4, WHITE, 1.5, 1.2))]),
        ('output', family_output()),
        ('projectbar', family_projectbar()),
        ('portfolio', family_portfolio()),
        ('syn_scroll', [('synchronise vertical scrolling', panes(C['syn_scroll'], True)),
                        ('synchronise horizontal scrolling', panes(C['syn_scroll'], False))]),
        ('tbtextedit', family_tbtextedit()),
        ('todo', family_todo()),
    ]
    table = []
    for family, rows in families:
        for i, (meaning, items) in enumerate(rows, 1):
            table.append(('%s_%02d' % (family, i), meaning, items))
    table.append(('minusicon', 'collapse', plus_minus_box('-')))
    table.append(('plusicon', 'expand', plus_minus_box('+')))
    return table


EXPECTED_COUNT = 233


def svg_text(key, meaning, items):
    body = '\n'.join('  ' + item for item in flat(items))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!-- %s: %s -->\n'
            '<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
            'width="16" height="16" viewBox="0 0 16 16">\n%s\n</svg>\n' % (key, meaning, body))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'App', 'Resources',
                                                               'icons')
    table = build_table()
    if len(table) != EXPECTED_COUNT:
        sys.exit('expected %d icons, made %d' % (EXPECTED_COUNT, len(table)))
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        if name.endswith('.svg'):
            os.remove(os.path.join(out, name))
    for key, meaning, items in table:
        with open(os.path.join(out, key + '.svg'), 'w', encoding='utf-8') as f:
            f.write(svg_text(key, meaning, items))
    print('%d icons written to %s' % (len(table), os.path.normpath(out)))


if __name__ == '__main__':
    main()
