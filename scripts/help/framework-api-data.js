// Writes the completion data of the four framework plug-ins from their npm type
// declarations, unpacked below WORK: KinetraData/rjsac.xml (@types/react), GlowenData/
// ejsac.xml (@types/ember), SpinalData/bjsac.xml (@types/backbone) and FacetryData/
// atsapidescr.xml (@angular/core, @angular/common, @angular/router), below the Plugins
// folder given second. Names, kinds, parameter names and types only; type texts lose
// their generic arguments (they hold no "<", ">" or "&"). Every name written is checked
// against the identifiers of the declarations it came from; a name that is not there
// fails the run.
//   node framework-api-data.js WORK PLUGINS REACT EMBER BACKBONE CORE COMMON ROUTER
'use strict';
const fs = require('fs');
const path = require('path');
const ts = require('typescript');

const { packFolder, escape } = require('./js-pack');

const [work, plugins, react, ember, backbone, core, common, router] = process.argv.slice(2);

function parse(file) {
    return ts.createSourceFile(file, fs.readFileSync(file, 'utf8'), ts.ScriptTarget.Latest, true);
}

// A type as a short text without generic arguments: function types are "Function",
// object literals "Object", tuples "Array", intersections their first part.
function typeText(node, source) {
    if (!node)
        return '';
    if (ts.isParenthesizedTypeNode(node))
        return typeText(node.type, source);
    if (ts.isTypeReferenceNode(node))
        return node.typeName.getText(source);
    if (ts.isExpressionWithTypeArguments(node))
        return node.expression.getText(source);
    if (ts.isArrayTypeNode(node)) {
        const inner = typeText(node.elementType, source);
        return inner.includes(' ') ? 'Array' : inner + '[]';
    }
    if (ts.isUnionTypeNode(node))
        return [...new Set(node.types.map(t => typeText(t, source)))].join(' | ');
    if (ts.isIntersectionTypeNode(node))
        return typeText(node.types[0], source);
    if (ts.isFunctionTypeNode(node) || ts.isConstructorTypeNode(node))
        return 'Function';
    if (ts.isTypeLiteralNode(node) || ts.isMappedTypeNode(node))
        return 'Object';
    if (ts.isTupleTypeNode(node))
        return 'Array';
    if (ts.isTypeOperatorNode(node) && node.operator === ts.SyntaxKind.ReadonlyKeyword)
        return typeText(node.type, source);
    const text = node.getText(source).replace(/\s+/g, ' ').trim();
    return /^[\w$.\s|'"\[\]-]+$/.test(text) ? text : 'Object';
}

function nameOf(node, source) {
    if (!node.name)
        return '';
    if (ts.isIdentifier(node.name) || ts.isStringLiteral(node.name) || ts.isPrivateIdentifier(node.name))
        return node.name.text;
    return '';
}

// Names the data leaves out: private ones, and the compiler's ("ɵcmp").
function hidden(name) {
    return !name || /^[_ɵ#]/.test(name);
}

function isStatic(node) {
    return (ts.getModifiers ? ts.getModifiers(node) || [] : node.modifiers || [])
        .some(m => m.kind === ts.SyntaxKind.StaticKeyword);
}

function isPrivate(node) {
    return (ts.getModifiers ? ts.getModifiers(node) || [] : node.modifiers || [])
        .some(m => m.kind === ts.SyntaxKind.PrivateKeyword || m.kind === ts.SyntaxKind.ProtectedKeyword);
}

// Parameters shown by what they hold, where a declaration's own name for them says less:
// the first argument of Angular's render hooks is their phase callbacks.
const kShownParamNames = new Map([
    ['afterEveryRender', ['callbacks']],
    ['afterNextRender', ['callbacks']],
]);
const kShownNames = new Set([...kShownParamNames.values()].flat());

function params(node, source) {
    const shown = kShownParamNames.get(node.name ? node.name.getText(source) : '') || [];
    return (node.parameters || []).map((p, i) => ({
        name: shown[i] || p.name.getText(source).replace(/\s+/g, ' '),
        rest: !!p.dotDotDotToken,
        optional: !!p.questionToken,
        type: typeText(p.type, source),
    })).filter(p => p.name !== 'this' && /^[A-Za-z_$][\w$]*$/.test(p.name));
}

// "name: type", "name?: type", "...name: type".
function paramText(p) {
    return `${p.rest ? '...' : ''}${p.name}${p.optional ? '?' : ''}${p.type ? ': ' + p.type : ''}`;
}

function usage(name, ps) {
    return `${name}(${ps.map(p => (p.rest ? '...' : '') + p.name).join(', ')})`;
}

// The methods and properties of a class or interface body, the first of each name.
function members(node, source, into) {
    const list = into || [];
    const seen = new Set(list.map(m => m.name));
    for (const m of node.members || []) {
        const name = nameOf(m, source);
        if (hidden(name) || seen.has(name) || isPrivate(m) || ts.isConstructorDeclaration(m))
            continue;
        if (ts.isMethodDeclaration(m) || ts.isMethodSignature(m)) {
            list.push({ name, fn: true, type: typeText(m.type, source), params: params(m, source), isStatic: isStatic(m) });
        } else if (ts.isPropertyDeclaration(m) || ts.isPropertySignature(m) || ts.isGetAccessor(m)) {
            list.push({ name, fn: false, type: typeText(m.type, source), params: [], isStatic: isStatic(m) });
        } else {
            continue;
        }
        seen.add(name);
    }
    return list;
}

function parentOf(node, source) {
    for (const clause of node.heritageClauses || []) {
        if (clause.token === ts.SyntaxKind.ExtendsKeyword && clause.types.length)
            return typeText(clause.types[0], source);
    }
    return '';
}

// The statements of "declare namespace Name { ... }" in a file.
function namespaceBody(source, name) {
    for (const s of source.statements) {
        if (ts.isModuleDeclaration(s) && s.name.text === name && s.body && ts.isModuleBlock(s.body))
            return s.body.statements;
    }
    throw new Error(`${source.fileName}: no namespace ${name}`);
}

function declarationName(s) {
    return s.name && ts.isIdentifier(s.name) ? s.name.text : '';
}

// Every identifier of the declaration files, for the check of the names written.
function identifiers(files) {
    const names = new Set();
    for (const file of files) {
        for (const match of fs.readFileSync(file, 'utf8').matchAll(/[A-Za-z_$][\w$]*/g))
            names.add(match[0]);
    }
    return names;
}

// Fails the run when a name of the data is not among the declarations' identifiers; the
// names the format adds (none) and the parameter texts' names are checked too.
function check(out, xml, known, added) {
    const missing = new Set();
    for (const match of xml.matchAll(/ (name|value)="([^"]*)"/g)) {
        const text = match[2];
        const name = match[1] === 'name' ? text : (/^\.{0,3}([A-Za-z_$][\w$]*)\??: /.exec(text) || [])[1];
        if (name && !known.has(name) && !added.has(name) && !kShownNames.has(name))
            missing.add(name);
    }
    if (/&lt;|&gt;|&amp;/.test(xml))
        throw new Error(`${out}: a type text holds "<", ">" or "&"`);
    if (missing.size)
        throw new Error(`${out}: names not in the declarations: ${[...missing].join(', ')}`);
}

function write(folder, file, pinned, root, body, known, added = new Set()) {
    const xml = '<?xml version="1.0" encoding="UTF-8"?>\n'
        + `<!-- Generated by scripts/make-js-library-data.sh from ${pinned}; do not edit. -->\n`
        + `<${root}>\n${body}</${root}>\n`;
    const out = path.join(plugins, folder, file);
    check(out, xml, known, added);
    fs.mkdirSync(path.dirname(out), { recursive: true });
    fs.writeFileSync(out, xml);
    const count = (xml.match(/ name="/g) || []).length;
    console.log(`${out}: ${count} names`);
}

function attr(name, value) {
    return value ? ` ${name}="${escape(value)}"` : '';
}

// Kinetra and Glowen's members: method (with param texts and a return) or member.
function kinetraMember(m, indent) {
    if (!m.fn)
        return `${indent}<member${attr('name', m.name)}${attr('type', m.type)}/>\n`;
    let xml = `${indent}<method${attr('name', m.name)}/>\n`;
    for (const p of m.params)
        xml += `${indent}    <param${attr('value', paramText(p))}/>\n`;
    if (m.type)
        xml += `${indent}    <return${attr('value', m.type)}/>\n`;
    return xml;
}

// Kinetra: React's functions at the top level; class React with its functions and
// constants, its classes and object constants as subclasses; then a class for every
// interface or class of the namespace that a type text of the data names.
function writeKinetra() {
    const folder = packFolder(work, react);
    const file = path.join(folder, 'index.d.ts');
    const source = parse(file);
    const body = namespaceBody(source, 'React');
    const functions = [];
    const namespaceMembers = [];
    const subclasses = [];
    const types = new Map();
    const seen = new Set();
    for (const s of body) {
        const name = declarationName(s);
        if (ts.isInterfaceDeclaration(s) || ts.isClassDeclaration(s)) {
            if (name && hidden(name))
                continue;
            if (!types.has(name))
                types.set(name, { name, parent: parentOf(s, source), members: [] });
            members(s, source, types.get(name).members);
            if (ts.isClassDeclaration(s) && !seen.has(name)) {
                seen.add(name);
                subclasses.push(name);
            }
        } else if (ts.isFunctionDeclaration(s) && !hidden(name) && !seen.has(name)) {
            seen.add(name);
            const m = { name, fn: true, type: typeText(s.type, source), params: params(s, source) };
            functions.push(m);
            namespaceMembers.push(m);
        } else if (ts.isVariableStatement(s)) {
            for (const v of s.declarationList.declarations) {
                const vname = declarationName(v);
                if (hidden(vname) || seen.has(vname))
                    continue;
                seen.add(vname);
                if (v.type && ts.isTypeLiteralNode(v.type)) {
                    types.set(vname, { name: vname, parent: '', members: members(v.type, source) });
                    subclasses.push(vname);
                } else {
                    namespaceMembers.push({ name: vname, fn: false, type: typeText(v.type, source), params: [] });
                }
            }
        }
    }
    // A class inherits the members its parents in the namespace declare.
    const inherited = t => {
        const list = [...t.members];
        for (let parent = types.get(t.parent), depth = 0; parent && depth < 8; parent = types.get(parent.parent), depth++) {
            for (const m of parent.members) {
                if (!list.some(x => x.name === m.name))
                    list.push(m);
            }
        }
        return list;
    };
    let xml = '';
    for (const f of functions) {
        xml += `    <function${attr('name', f.name)}${attr('value', usage(f.name, f.params))}/>\n`;
        for (const p of f.params)
            xml += `        <param${attr('value', paramText(p))}/>\n`;
        if (f.type)
            xml += `        <return${attr('value', f.type)}/>\n`;
    }
    xml += '    <class name="React">\n';
    namespaceMembers.forEach(m => { xml += kinetraMember(m, '        '); });
    for (const name of subclasses) {
        xml += `        <subclass${attr('name', name)}/>\n`;
        inherited(types.get(name)).filter(m => !m.isStatic).forEach(m => { xml += kinetraMember(m, '            '); });
    }
    xml += '    </class>\n';
    // The classes the data's type texts name, and the ones those name in turn.
    const wanted = new Set(subclasses);
    const queue = [...namespaceMembers, ...subclasses.flatMap(name => types.get(name).members)];
    while (queue.length) {
        const m = queue.shift();
        for (const part of m.type.split(' | ')) {
            if (types.has(part) && !wanted.has(part)) {
                wanted.add(part);
                queue.push(...types.get(part).members);
            }
        }
    }
    for (const name of [...wanted].sort()) {
        xml += `    <class${attr('name', name)}>\n`;
        inherited(types.get(name)).forEach(m => { xml += kinetraMember(m, '        '); });
        xml += '    </class>\n';
    }
    write('KinetraData', 'rjsac.xml', react, 'rjsac', xml, identifiers([file]));
}

// Glowen: class Ember with its functions and constants ("const x: typeof Ns.x" is a
// function when x begins in lower case); its classes and namespaces as subclasses, the
// classes of a namespace as its subchildren.
function writeGlowen() {
    const folder = packFolder(work, ember);
    const file = path.join(folder, 'index.d.ts');
    const source = parse(file);
    const constant = (v, into) => {
        const name = declarationName(v);
        if (hidden(name) || into.some(m => m.name === name))
            return;
        // "typeof a.f & typeof b" is read by its first part.
        const type = v.type && ts.isIntersectionTypeNode(v.type) ? v.type.types[0] : v.type;
        const query = type && ts.isTypeQueryNode(type) ? type.exprName.getText(source) : '';
        const last = query.split('.').pop();
        if (query && /^[a-z]/.test(last))
            into.push({ name, fn: true, type: '', params: [] });
        else
            into.push({ name, fn: false, type: query ? '' : typeText(v.type, source), params: [] });
    };
    const collect = statements => {
        const list = [];
        const classes = [];
        const namespaces = [];
        for (const s of statements) {
            const name = declarationName(s);
            if (name && hidden(name))
                continue;
            if (ts.isFunctionDeclaration(s)) {
                if (!list.some(m => m.name === name))
                    list.push({ name, fn: true, type: typeText(s.type, source), params: params(s, source) });
            } else if (ts.isVariableStatement(s)) {
                s.declarationList.declarations.forEach(v => constant(v, list));
            } else if (ts.isClassDeclaration(s)) {
                if (!classes.some(c => c.name === name))
                    classes.push({ name, members: members(s, source).filter(m => !m.isStatic) });
            } else if (ts.isModuleDeclaration(s) && s.body && ts.isModuleBlock(s.body)) {
                namespaces.push({ name, inner: collect(s.body.statements) });
            }
        }
        return { list, classes, namespaces };
    };
    const top = collect(namespaceBody(source, 'Ember'));
    let xml = '    <class name="Ember">\n';
    top.list.forEach(m => { xml += kinetraMember(m, '        '); });
    for (const c of top.classes) {
        xml += `        <subclass${attr('name', c.name)}/>\n`;
        c.members.forEach(m => { xml += kinetraMember(m, '            '); });
    }
    for (const n of top.namespaces) {
        xml += `        <subclass${attr('name', n.name)}/>\n`;
        n.inner.list.forEach(m => { xml += kinetraMember(m, '            '); });
        for (const c of n.inner.classes)
            xml += `            <subchild${attr('name', c.name)}/>\n`;
    }
    xml += '    </class>\n';
    write('GlowenData', 'ejsac.xml', ember, 'ejsac', xml, identifiers([file]));
}

// Spinal: class Backbone with the namespace's functions and variables, then an object
// per class (and per constant of an interface type) with its members and its parents'.
function writeSpinal() {
    const folder = packFolder(work, backbone);
    const file = path.join(folder, 'index.d.ts');
    const source = parse(file);
    const body = namespaceBody(source, 'Backbone');
    const types = new Map();
    const own = [];
    const objects = [];
    for (const s of body) {
        const name = declarationName(s);
        if (name && hidden(name))
            continue;
        if (ts.isInterfaceDeclaration(s) || ts.isClassDeclaration(s)) {
            if (!types.has(name))
                types.set(name, { name, parent: parentOf(s, source), members: [] });
            members(s, source, types.get(name).members);
            if (ts.isClassDeclaration(s) && !objects.includes(name))
                objects.push(name);
        } else if (ts.isFunctionDeclaration(s)) {
            if (!own.some(m => m.name === name))
                own.push({ name, fn: true, type: typeText(s.type, source), params: [] });
        } else if (ts.isVariableStatement(s)) {
            for (const v of s.declarationList.declarations) {
                const vname = declarationName(v);
                if (!hidden(vname) && !own.some(m => m.name === vname))
                    own.push({ name: vname, fn: false, type: typeText(v.type, source), params: [] });
            }
        }
    }
    // A constant of an interface type that is no class ("Events") is an object too.
    for (const m of own) {
        if (!m.fn && types.has(m.type) && !objects.includes(m.name) && m.name === m.type)
            objects.push(m.name);
    }
    const all = name => {
        const list = [];
        for (let t = types.get(name), depth = 0; t && depth < 8; t = types.get(t.parent), depth++)
            t.members.filter(m => !m.isStatic).forEach(m => list.some(x => x.name === m.name) || list.push(m));
        return list;
    };
    const member = (m, indent) => {
        if (m.fn) {
            let xml = `${indent}<function${attr('name', m.name)} type="function"/>\n`;
            if (m.type)
                xml += `${indent}    <return${attr('value', m.type)}/>\n`;
            return xml;
        }
        return `${indent}<member${attr('name', m.name)}${attr('type', m.type === 'function' ? 'Function' : m.type)}/>\n`;
    };
    let xml = '    <class name="Backbone">\n';
    own.filter(m => !objects.includes(m.name)).forEach(m => { xml += member(m, '        '); });
    for (const name of objects) {
        xml += `        <object${attr('name', name)}/>\n`;
        all(name).forEach(m => { xml += member(m, '            '); });
    }
    xml += '    </class>\n';
    write('SpinalData', 'bjsac.xml', backbone, 'bjsac', xml, identifiers([file]));
}

// Facetry: the exported classes, interfaces and directives of Angular's core, common and
// router declarations with their parents, methods (call forms with typed parameters)
// and properties; the top-level functions and constants.
function writeFacetry() {
    const files = [];
    for (const pinned of [core, common, router]) {
        const folder = path.join(packFolder(work, pinned), 'types');
        for (const file of fs.readdirSync(folder).sort()) {
            if (file.endsWith('.d.ts') && !/testing|upgrade|primitives|rxjs-interop/.test(file))
                files.push(path.join(folder, file));
        }
    }
    const classes = new Map();
    const functions = new Map();
    for (const file of files) {
        const source = parse(file);
        for (const s of source.statements) {
            const name = declarationName(s);
            if (name && hidden(name))
                continue;
            if (ts.isClassDeclaration(s) || ts.isInterfaceDeclaration(s)) {
                let kind = ts.isClassDeclaration(s) ? 'class' : 'interface';
                if (ts.isClassDeclaration(s) && s.members.some(m => nameOf(m, source) === 'ɵdir'))
                    kind = 'directive';
                if (!classes.has(name))
                    classes.set(name, { name, kind, parent: parentOf(s, source), members: [] });
                members(s, source, classes.get(name).members);
            } else if (ts.isFunctionDeclaration(s)) {
                if (!functions.has(name))
                    functions.set(name, { name, fn: true, type: typeText(s.type, source), params: params(s, source) });
            } else if (ts.isVariableStatement(s)) {
                for (const v of s.declarationList.declarations) {
                    const vname = declarationName(v);
                    if (!hidden(vname) && !functions.has(vname) && !classes.has(vname))
                        functions.set(vname, { name: vname, fn: false, type: typeText(v.type, source), params: [] });
                }
            }
        }
    }
    let xml = '';
    for (const c of classes.values()) {
        xml += `    <${c.kind}${attr('name', c.name)}>\n`;
        if (c.parent && c.parent !== c.name)
            xml += `        <parent${attr('value', c.parent)}/>\n`;
        for (const m of c.members) {
            if (m.fn) {
                xml += `        <method${attr('name', m.name)}${attr('return', m.type)}${attr('usage', usage(m.name, m.params))}>\n`;
                for (const p of m.params)
                    xml += `            <param${attr('name', p.name)}${attr('type', p.type)}/>\n`;
                xml += '        </method>\n';
            } else {
                xml += `        <property${attr('name', m.name)}${attr('type', m.type)}/>\n`;
            }
        }
        xml += `    </${c.kind}>\n`;
    }
    for (const f of functions.values()) {
        if (f.fn) {
            xml += `    <function${attr('name', f.name)}${attr('usage', usage(f.name, f.params))}>\n`;
            for (const p of f.params)
                xml += `        <param${attr('name', p.name)}${attr('type', p.type)}/>\n`;
            if (f.type)
                xml += `        <return${attr('value', f.type)}/>\n`;
            xml += '    </function>\n';
        } else {
            xml += `    <member${attr('name', f.name)}${attr('type', f.type)}/>\n`;
        }
    }
    write('FacetryData', 'atsapidescr.xml', [core, common, router].join(', '), 'atsapidescr', xml, identifiers(files));
}

writeKinetra();
writeGlowen();
writeSpinal();
writeFacetry();
