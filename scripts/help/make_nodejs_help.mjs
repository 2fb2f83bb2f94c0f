// Writes nodejshelp.xml: the built-in modules of this Node.js (`builtinModules`) as
// classes, each with the names it exports as topics, and the pages of the Node.js API
// documentation. Only names and addresses are written.
//
//   node scripts/help/make_nodejs_help.mjs OUTPUT_DIR

import fs from 'node:fs';
import path from 'node:path';
import {builtinModules, createRequire} from 'node:module';

const out = process.argv[2];
if (!out) {
    console.error('usage: make_nodejs_help.mjs OUTPUT_DIR');
    process.exit(2);
}
const require = createRequire(import.meta.url);
const attr = (text) => String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;')
    .replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&apos;');
// The documentation's anchors are the lower-cased qualified name without punctuation.
const anchor = (text) => text.toLowerCase().replace(/[^a-z0-9_]/g, '');

const lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<help>'];
const modules = builtinModules.filter((name) => !name.startsWith('_')).sort();
for (const name of modules) {
    let exported;
    try {
        exported = require(name);
    } catch {
        continue;
    }
    // "fs/promises" is documented on the page of "fs".
    const page = `https://nodejs.org/api/${name.split('/')[0]}.html`;
    lines.push(`<class name="${attr(name)}" location="${attr(page)}">`);
    const keys = Object.keys(exported ?? {}).filter((key) => !key.startsWith('_')).sort();
    for (const key of keys) {
        const prefix = name.replace(/\//g, '');
        lines.push(`<topic name="${attr(key)}" dispname="${attr(key)}" location="${attr(page + '#' + anchor(prefix + key))}"/>`);
    }
    lines.push('</class>');
}
lines.push('</help>', '');
fs.writeFileSync(path.join(out, 'nodejshelp.xml'), lines.join('\n'));
