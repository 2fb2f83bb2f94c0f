#!/usr/bin/env bash
# make-web-catalogues.sh
# Writes the parser's catalogues of web-language names into Outside/Parser/catalogues/
# (names only, one a line, lower case except the QSS class names):
#   html-tags.txt        HTML, SVG and MathML tag names (npm: html-tag-names,
#                        svg-tag-names, mathml-tag-names)
#   html-attributes.txt  "tag attribute..." per line, "*" for the attributes of every
#                        tag (npm: html-element-attributes, svg-element-attributes;
#                        "role" added to "*")
#   css-properties.txt   npm: known-css-properties
#   qss-classes.txt      the Qt Widgets class index and the classes the selectors of
#                        the style sheet reference's list of stylable widgets name;
#                        qss-properties.txt
#                        the reference's properties and icons and the properties its
#                        examples set; qss-pseudo-states.txt and qss-sub-controls.txt
#                        the reference; all from Debian's qtbase5-doc-html (downloaded,
#                        never installed)
# Needs npm, node, apt-get and dpkg-deb. The generated files are committed; run this
# again only to take newer lists.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/Outside/Parser/catalogues"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in npm node apt-get dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "make-web-catalogues: $tool is missing" >&2; exit 1; }
done

cd "$work"
packages=(html-tag-names html-element-attributes svg-tag-names svg-element-attributes
          mathml-tag-names known-css-properties)
for package in "${packages[@]}"; do
    tarball=$(npm pack --silent "$package" | tail -n 1)
    mkdir -p "npm/$package"
    tar -xzf "$tarball" -C "npm/$package"
done
apt-get download -q qtbase5-doc-html </dev/null >download.log 2>&1 \
    || { cat download.log >&2; echo "make-web-catalogues: apt-get download failed" >&2; exit 1; }
dpkg-deb -x qtbase5-doc-html_*.deb qtdoc
widgets="$work/qtdoc/usr/share/qt5/doc/qtwidgets"

mkdir -p "$out"
cat > make.mjs <<'JS'
import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

const [work, out, widgets] = process.argv.slice(2);
const load = async (name) =>
    import(pathToFileURL(path.join(work, 'npm', name, 'package', 'index.js')).href);
const lower = (names) => [...new Set(names.map((n) => n.toLowerCase()))].sort();
const write = (file, lines) => fs.writeFileSync(path.join(out, file), lines.join('\n') + '\n');

const html = (await load('html-tag-names')).htmlTagNames;
const svg = (await load('svg-tag-names')).svgTagNames;
const mathml = (await load('mathml-tag-names')).mathmlTagNames;
write('html-tags.txt', lower([...html, ...svg, ...mathml]));

const attributes = new Map();
for (const map of [(await load('html-element-attributes')).htmlElementAttributes,
                   (await load('svg-element-attributes')).svgElementAttributes]) {
    for (const [tag, names] of Object.entries(map)) {
        const key = tag.toLowerCase();
        attributes.set(key, [...(attributes.get(key) || []), ...names]);
    }
}
attributes.set('*', [...(attributes.get('*') || []), 'role']);
write('html-attributes.txt',
      [...attributes.keys()].sort().map((tag) => [tag, ...lower(attributes.get(tag))].join(' ')));

const css = JSON.parse(fs.readFileSync(
    path.join(work, 'npm', 'known-css-properties', 'package', 'data', 'all.json'), 'utf8'));
write('css-properties.txt', lower(css.properties));

const index = fs.readFileSync(path.join(widgets, 'qtwidgets-module.html'), 'utf8');
const classes = [...index.matchAll(/<td class="tblName"><p><a href="[^"]*">(Q[A-Za-z0-9_]*)<\/a>/g)]
    .map((m) => m[1]);

const reference = fs.readFileSync(path.join(widgets, 'stylesheet-reference.html'), 'utf8');
const section = (id) => {
    const start = reference.indexOf(`<h2 id="${id}">`);
    if (start < 0)
        throw new Error(`no section ${id} in the style sheet reference`);
    const end = reference.indexOf('<h2 ', start + 1);
    return reference.slice(start, end < 0 ? undefined : end);
};
const cells = (text, pattern) => [...text.matchAll(pattern)].map((m) => m[1]);
const plain = (text) => text.replace(/<[^>]*>/g, '').replace(/&lt;/g, '<').replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, '&');
const stylable = plain(section('list-of-stylable-widgets'));
// Classes its selectors name with a sub-control ("QTableCornerButton::section").
classes.push(...cells(stylable, /\b(Q[A-Z][A-Za-z0-9]*)::[a-z]/g));
write('qss-classes.txt', [...new Set(classes)].sort());
// The names the examples of the style sheet pages set inside a rule's braces.
const examples = [];
for (const page of ['stylesheet-examples.html', 'stylesheet-reference.html', 'stylesheet-syntax.html']) {
    const text = fs.readFileSync(path.join(widgets, page), 'utf8');
    for (const pre of text.matchAll(/<pre class="cpp">([\s\S]*?)<\/pre>/g)) {
        for (const block of plain(pre[1]).matchAll(/\{([^{}]*)\}/g)) {
            for (const declaration of block[1].split(';')) {
                const name = declaration.match(/^\s*([a-z][a-z-]*)\s*:(?!:)/);
                if (name)
                    examples.push(name[1]);
            }
        }
    }
}
write('qss-properties.txt',
      lower([...cells(section('list-of-properties'), /<tr[^>]*><td >(?:<b>)?(?:<code>)?([a-z-]+)\*?(?:<\/code>|<\/b>)/g),
             ...cells(section('list-of-icons'), /<tr[^>]*><td >([a-z-]+)<\/td>/g),
             ...examples]));
write('qss-pseudo-states.txt',
      lower(cells(section('list-of-pseudo-states'), /<tr[^>]*><td ><code>:([a-z-]+)<\/code>/g)));
write('qss-sub-controls.txt',
      lower(cells(section('list-of-sub-controls'), /<tr[^>]*><td ><code>::([a-z-]+)<\/code>/g)));
JS
node make.mjs "$work" "$out" "$widgets"
wc -l "$out"/*.txt
