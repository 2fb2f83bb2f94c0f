// What the JavaScript library data scripts share: the folder of an unpacked npm pack and
// the escaping of an XML attribute value.
'use strict';
const fs = require('fs');
const path = require('path');

// The pack of "@types/meteor@2.9.11" is unpacked below work as types-meteor-2.9.11; its
// one top folder is "package" for most packs, the package's own name for some.
function packFolder(work, pinned) {
    const name = pinned.replace(/^@/, '').replace('/', '-').replace('@', '-');
    const [top] = fs.readdirSync(path.join(work, name));
    return path.join(work, name, top);
}

function escapeXml(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

module.exports = { packFolder, escapeXml };
