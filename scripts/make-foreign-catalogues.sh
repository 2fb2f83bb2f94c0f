#!/usr/bin/env bash
# make-foreign-catalogues.sh
# Writes the catalogues of the names of SVG and MathML, the foreign content of HTML
# pages, into Outside/Parser/catalogues/ (names only, one a line, lower case):
#   svg-tags.txt           the elements of SVG 1.0 and SVG 1.1 (full, basic, tiny)
#   svg-attributes.txt     "tag attribute..." per line, namespaced attributes with
#                          their usual prefix (xmlns:xlink, xlink:href, xml:space);
#                          "*" for those every element takes
#   mathml-tags.txt        the elements of MathML 3
#   mathml-attributes.txt  as svg-attributes.txt
# Read from the W3C's own DTDs as Debian's w3c-sgml-lib ships them (downloaded with
# apt-get, never installed), their parameter entities and modules resolved by libxml2
# (python3-lxml). The generated files are committed; run this again only to take a
# newer package.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/Outside/Parser/catalogues"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in apt-get dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "make-foreign-catalogues: $tool is missing" >&2; exit 1; }
done
# Debian's own interpreter: the one its python3-lxml belongs to.
python=/usr/bin/python3
"$python" -c 'import lxml.etree' 2>/dev/null \
    || { echo "make-foreign-catalogues: python3-lxml is missing (apt-get install python3-lxml)" >&2; exit 1; }

cd "$work"
apt-get download -q w3c-sgml-lib </dev/null >download.log 2>&1 \
    || { cat download.log >&2; echo "make-foreign-catalogues: apt-get download failed" >&2; exit 1; }
dpkg-deb -x w3c-sgml-lib_*.deb tree
dtd="$work/tree/usr/share/xml/w3c-sgml-lib/schema/dtd"

mkdir -p "$out"
"$python" - "$dtd" "$out" <<'PY'
import os
import sys
from lxml import etree

dtd, out = sys.argv[1:3]

def read(files):
    attributes = {}
    for name in files:
        path = os.path.join(dtd, name)
        if not os.path.exists(path):
            sys.exit("make-foreign-catalogues: %s is not in the package" % name)
        for element in etree.DTD(path).iterelements():
            tag = element.name.lower()
            names = attributes.setdefault(tag, set())
            for attribute in element.iterattributes():
                prefix = attribute.prefix + ':' if attribute.prefix else ''
                names.add((prefix + attribute.name).lower())
    return attributes

def write(stem, attributes):
    tags = sorted(attributes)
    common = set.intersection(*attributes.values())
    with open(os.path.join(out, stem + '-tags.txt'), 'w') as f:
        f.write(''.join(tag + '\n' for tag in tags))
    with open(os.path.join(out, stem + '-attributes.txt'), 'w') as f:
        f.write(' '.join(['*'] + sorted(common)) + '\n')
        for tag in tags:
            f.write(' '.join([tag] + sorted(attributes[tag] - common)) + '\n')
    print('%s: %d elements, %d attribute names' % (stem, len(tags), len(set().union(*attributes.values()))))

svg = read(['REC-SVG-20010904/svg10.dtd',
            'REC-SVG11-20110816/svg11.dtd',
            'REC-SVG11-20110816/svg11-basic.dtd',
            'REC-SVG11-20110816/svg11-tiny.dtd'])
write('svg', svg)
write('mathml', read(['REC-MathML3-20101021/mathml3.dtd']))
PY
