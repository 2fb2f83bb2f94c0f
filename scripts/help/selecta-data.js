// Writes Selecta's generated completion data from packed npm packages:
//   Plugins/SelectaData/bootstrapac.xml  the class names of bootstrap's stylesheet
//   Data/html.xml                         the HTML tag names (html-tag-names)
// Names only, sorted, one element a line.
//   node selecta-data.js <folder of unpacked packages> <repository root> <bootstrap> <tags>
'use strict';
const fs = require('fs');
const path = require('path');

const [work, root, bootstrap, tags] = process.argv.slice(2);
const unpacked = (pinned) => path.join(work, pinned.replace(/^@/, '').replace(/[/@]/g, '-'), 'package');
const escape = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');
const write = (file, root_, element, names, note) => {
    const lines = ['<?xml version="1.0" encoding="UTF-8"?>', `<!-- ${note} -->`, `<${root_}>`];
    for (const name of names)
        lines.push(`  <${element} name="${escape(name)}"/>`);
    lines.push(`</${root_}>`, '');
    fs.writeFileSync(file, lines.join('\n'));
};

// Class selectors of the stylesheet: ".name" outside comments, strings and url(...).
const css = fs.readFileSync(path.join(unpacked(bootstrap), 'dist', 'css', 'bootstrap.css'), 'utf8')
    .replace(/\/\*[\s\S]*?\*\//g, '')
    .replace(/url\([^)]*\)/g, '')
    .replace(/"[^"]*"|'[^']*'/g, '');
const classes = new Set();
for (const block of css.split('}')) {
    const selector = block.split('{')[0] || '';
    if (selector.trim().startsWith('@'))
        continue;
    for (const m of selector.matchAll(/\.(-?[A-Za-z_][A-Za-z0-9_-]*)/g))
        classes.add(m[1]);
}
write(path.join(root, 'Plugins', 'SelectaData', 'bootstrapac.xml'), 'bootstrap', 'class',
      [...classes].sort(), `npm ${bootstrap}: the class names of dist/css/bootstrap.css`);

const {pathToFileURL} = require('url');
import(pathToFileURL(path.join(unpacked(tags), 'index.js')).href).then((module) => {
    write(path.join(root, 'Data', 'html.xml'), 'html', 'tag',
          [...new Set(module.htmlTagNames)].sort(), `npm ${tags}: HTML tag names`);
});
