// Writes the HTML and CSS help indexes from the npm packages that list the names:
//   html401.xml  every element of `html-tag-names`
//   csshelp.xml  every property of `known-css-properties`
// Only names and the page addresses built from them are written.
//
//   node scripts/help/make_web_help.mjs NODE_MODULES_DIR OUTPUT_DIR
// (scripts/make-help-indexes.sh installs the packages and runs this.)

import fs from 'node:fs';
import path from 'node:path';
import {createRequire} from 'node:module';
import {pathToFileURL} from 'node:url';

const [modules, out] = process.argv.slice(2);
if (!modules || !out) {
    console.error('usage: make_web_help.mjs NODE_MODULES_DIR OUTPUT_DIR');
    process.exit(2);
}

const attr = (text) => String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;')
    .replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&apos;');

function write(file, lines) {
    fs.writeFileSync(path.join(out, file), ['<?xml version="1.0" encoding="UTF-8"?>', ...lines, ''].join('\n'));
}

// HTML: the W3C pages of HTML5 name each element's section "the-NAME-element"; the
// Mozilla reference has one page per element.
const {htmlTagNames} = await import(pathToFileURL(path.join(modules, 'html-tag-names', 'index.js')).href);
const tags = [...new Set(htmlTagNames)].sort();
const html = ['<help>', '<root name="w3c" dispname="www.w3.org"/>', '<root name="mdn" dispname="developer.mozilla.org"/>'];
for (const tag of tags) {
    html.push(`<topic name="${attr(tag)}" dispname="${attr(tag)}">`
        + `<link name="w3c" location="single-page.html#the-${attr(tag)}-element"/>`
        + `<link name="mdn" location="${attr(tag)}"/></topic>`);
}
html.push('</help>');
write('html401.xml', html);

// CSS: the W3C property index by name; the Mozilla reference has pages for the
// standard properties only, so vendor-prefixed ones have no Mozilla link.
const require = createRequire(import.meta.url);
const properties = [...new Set(require(path.join(modules, 'known-css-properties')).all)].sort();
const css = ['<help>', '<root name="w3c" dispname="www.w3.org"/>', '<root name="mdn" dispname="developer.mozilla.org"/>'];
for (const name of properties) {
    let line = `<topic name="${attr(name)}" dispname="${attr(name)}">`
        + `<link name="w3c" location="www.w3.org/Style/CSS/all-properties.en.html#${attr(name)}"/>`;
    if (!name.startsWith('-'))
        line += `<link name="mdn" location="/en-US/docs/Web/CSS/${attr(name)}"/>`;
    css.push(line + '</topic>');
}
css.push('</help>');
write('csshelp.xml', css);
