// What the data generators share about the npm packs they read: the folder a pinned
// pack was unpacked into, and XML attribute escaping.
'use strict';
const fs = require('fs');
const path = require('path');

// "@types/meteor@2.9.11" is packed as types-meteor-2.9.11.tgz. The pack's one top folder
// is "package" for most, the package's own name for some.
function packFolder(work, pinned) {
    const name = pinned.replace(/^@/, '').replace('/', '-').replace('@', '-');
    const [top] = fs.readdirSync(path.join(work, name));
    return path.join(work, name, top);
}

function escape(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

module.exports = { packFolder, escape };
