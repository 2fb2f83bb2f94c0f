#!/bin/bash
# Writes the help indexes of the JavaScript library plug-ins from the libraries' own npm
# packages, pinned below: Plugins/PanoraData/vjshelp.xml (vue), FacetorData/ajshelp.xml
# (angular), CometelData/mjshelp.xml and mjsac.xml (@types/meteor). The packages are packed into a
# temporary folder; the declarations (.d.ts) are read with Debian's node-typescript, the
# angular sources' @ngdoc blocks by their tags. Only names and page addresses are kept;
# Facetor's completion data also keeps kinds, parameter names and types.
# Needs npm and the network (run on demand); the output is committed and the tests never
# run this.
#
# Panora's completion data, Plugins/PanoraData/vjsac.xml and vjsdirective.xml, comes from
# the same vue pack (scripts/help/vue-data.js; names only).
#   scripts/make-js-library-data.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
vue=vue@2.7.16
angular=angular@1.8.3
meteor=@types/meteor@2.9.11
[ -f /usr/share/nodejs/typescript/package.json ] || {
    echo "needs Debian's node-typescript (scripts/deps.sh --help-data)" >&2
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "$vue" "$angular" "$meteor" >/dev/null)
for pack in "$work"/*.tgz; do
    name=$(basename "$pack" .tgz)
    mkdir -p "$work/$name"
    tar xzf "$pack" -C "$work/$name"
done
NODE_PATH=/usr/share/nodejs node "$here/scripts/help/js-library-topics.js" "$work" "$here/Plugins" \
    "$vue" "$angular" "$meteor"

# Selecta's generated data: Plugins/SelectaData/bootstrapac.xml (bootstrap's class names)
# and Data/html.xml (HTML tag names), names only.
bootstrap=bootstrap@5.3.3
tags=html-tag-names@2.1.0
selecta=$(mktemp -d)
trap 'rm -rf "$work" "$selecta"' EXIT
(cd "$selecta" && npm pack --silent "$bootstrap" "$tags" >/dev/null)
for pack in "$selecta"/*.tgz; do
    name=$(basename "$pack" .tgz)
    mkdir -p "$selecta/$name"
    tar xzf "$pack" -C "$selecta/$name"
done
node "$here/scripts/help/selecta-data.js" "$selecta" "$here" "$bootstrap" "$tags"
# Facetor's completion data (FacetorData/ajsac.xml, ajsdirective.xml, ajsapidescr.xml)
# from the same angular pack: names, kinds, parameter names and types only.
node "$here/scripts/help/angular-data.js" "$work" "$here/Plugins" "$angular"
# Panora's completion data from the same vue pack.
NODE_PATH=/usr/share/nodejs node "$here/scripts/help/vue-data.js" "$work" "$here/Plugins/PanoraData" "$vue"

# Cometel's completion list, Plugins/CometelData/mjsac.xml, from @types/meteor's global
# declarations (names and types only).
NODE_PATH=/usr/share/nodejs node "$here/scripts/help/meteor-completion.js" "$work" "$here/Plugins" "$meteor"

# The framework plug-ins' completion data: KinetraData/rjsac.xml, GlowenData/ejsac.xml,
# SpinalData/bjsac.xml and FacetryData/atsapidescr.xml from the frameworks' type
# declarations (names, kinds, parameter names and types only; every name checked against
# the declarations, xmllint then reads each file).
react=@types/react@19.3.4
ember=@types/ember@4.0.11
backbone=@types/backbone@1.4.23
ngcore=@angular/core@22.3.4
ngcommon=@angular/common@22.3.4
ngrouter=@angular/router@22.3.4
frameworks=$(mktemp -d)
trap 'rm -rf "$work" "$selecta" "$frameworks"' EXIT
(cd "$frameworks" && npm pack --silent "$react" "$ember" "$backbone" "$ngcore" "$ngcommon" "$ngrouter" >/dev/null)
for pack in "$frameworks"/*.tgz; do
    name=$(basename "$pack" .tgz)
    mkdir -p "$frameworks/$name"
    tar xzf "$pack" -C "$frameworks/$name"
done
NODE_PATH=/usr/share/nodejs node "$here/scripts/help/framework-api-data.js" "$frameworks" "$here/Plugins" \
    "$react" "$ember" "$backbone" "$ngcore" "$ngcommon" "$ngrouter"
for data in KinetraData/rjsac.xml GlowenData/ejsac.xml SpinalData/bjsac.xml FacetryData/atsapidescr.xml; do
    xmllint --noout "$here/Plugins/$data"
done
