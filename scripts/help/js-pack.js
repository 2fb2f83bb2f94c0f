// What the JavaScript library data generators share: the folder of an unpacked npm pack,
// XML escaping, and the kebab case of a camel-case name.
'use strict';
const fs = require('fs');
const path = require('path');

// "@types/meteor@2.9.11" is packed as types-meteor-2.9.11.tgz and unpacked into a folder of
// that name below work. The pack's one top folder is "package" for most, the package's own
// name for some.
function packFolder(work, pinned) {
    const name = pinned.replace(/^@/, '').replace('/', '-').replace('@', '-');
    const [top] = fs.readdirSync(path.join(work, name));
    return path.join(work, name, top);
}

function escape(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

function kebab(name) {
    return name.replace(/([a-z0-9])([A-Z])/g, '$1-$2').toLowerCase();
}

module.exports = { packFolder, escape, kebab };
