// Reads the global declarations of the unpacked npm package @types/meteor (its "globals"
// folder) and writes Cometel's completion list, CometelData/mjsac.xml, below the Plugins
// folder given second. Names and types only:
// - the top-level functions and variables are the globals ("globalf", "globalv", with a
//   usage "name(a, b)" for functions);
// - every namespace is a class of its functions ("method", with their parameters' names
//   and types) and variables ("member"); a nested namespace or class is a member too;
// - every declared class, and every interface X that a variable "X: XStatic" makes
//   constructible, is a class of its methods and properties;
// - a variable whose type is one of those classes gets that class as its return text,
//   and a class of the variable's own name holds the class's members (Meteor.users of
//   type Mongo.Collection: class "users"), so that "Meteor.users." lists them.
// Classes are written before their members; a repeated name keeps its first class.
//   node meteor-completion.js WORK PLUGINS METEOR_PACKAGE
'use strict';
const fs = require('fs');
const path = require('path');
const ts = require('typescript');

const { packFolder, escapeXml: escape } = require('./npm-packs');

const [work, plugins, meteorPackage] = process.argv.slice(2);

// A type as a short name text: object literals and function types by their kind, the
// rest as written on one line.
function typeText(node, source) {
    if (!node)
        return '';
    if (ts.isTypeLiteralNode(node))
        return 'Object';
    if (ts.isFunctionTypeNode(node))
        return 'Function';
    return node.getText(source).replace(/\s+/g, ' ').trim();
}

// The class a type text names: "Mongo.Collection<T> | null" gives "Mongo.Collection".
function typeName(text) {
    const match = /^\s*([A-Za-z_$][\w$]*(?:\.[A-Za-z_$][\w$]*)*)/.exec(text);
    return match ? match[1] : '';
}

function propertyName(node, source) {
    if (!node.name)
        return '';
    if (ts.isIdentifier(node.name) || ts.isStringLiteral(node.name))
        return node.name.text;
    return node.name.getText(source);
}

function params(node, source) {
    return (node.parameters || []).map(p => ({
        name: p.name.getText(source).replace(/\s+/g, ' '),
        type: typeText(p.type, source),
    }));
}

// name -> { name, qualified, members: [] } in first-declared order.
const classes = new Map();
const globals = [];
const globalNames = new Set();
// Interfaces by qualified name, for the "X: XStatic" pairs and declared classes.
const interfaces = new Map();
const pending = [];

function classOf(name, qualified) {
    if (!classes.has(name))
        classes.set(name, { name, qualified, members: [], names: new Set() });
    return classes.get(name);
}

function addMember(cls, member) {
    const key = (member.fn ? 'f' : 'v') + member.name;
    if (!member.name || cls.names.has(key))
        return;
    cls.names.add(key);
    cls.members.push(member);
}

function classMembers(node, source) {
    const members = [];
    for (const m of node.members || []) {
        if (ts.isMethodDeclaration(m) || ts.isMethodSignature(m))
            members.push({ name: propertyName(m, source), fn: true, type: typeText(m.type, source), params: params(m, source) });
        else if (ts.isPropertyDeclaration(m) || ts.isPropertySignature(m))
            members.push({ name: propertyName(m, source), fn: false, type: typeText(m.type, source), params: [] });
    }
    return members;
}

function collectInterfaces(statements, prefix, source) {
    for (const s of statements) {
        if (ts.isInterfaceDeclaration(s)) {
            const key = prefix + s.name.text;
            if (!interfaces.has(key))
                interfaces.set(key, []);
            interfaces.get(key).push(...classMembers(s, source));
        } else if (ts.isModuleDeclaration(s) && s.body && ts.isModuleBlock(s.body)) {
            collectInterfaces(s.body.statements, prefix + s.name.text + '.', source);
        }
    }
}

// The class a variable "X: XStatic" stands for, when interface X is declared beside it.
function constructible(variable, prefix, source) {
    const type = typeName(typeText(variable.type, source));
    const name = variable.name.getText(source);
    if (type === name + 'Static' && interfaces.has(prefix + name))
        return prefix + name;
    return '';
}

function walkNamespace(node, prefix, source) {
    const owner = classOf(node.name.text, prefix + node.name.text);
    const inner = prefix + node.name.text + '.';
    if (!node.body || !ts.isModuleBlock(node.body))
        return;
    for (const s of node.body.statements) {
        if (ts.isFunctionDeclaration(s) && s.name) {
            addMember(owner, { name: s.name.text, fn: true, type: typeText(s.type, source), params: params(s, source) });
        } else if (ts.isVariableStatement(s)) {
            for (const v of s.declarationList.declarations) {
                const made = constructible(v, inner, source);
                if (made) {
                    pending.push({ name: v.name.getText(source), qualified: made, members: interfaces.get(made) });
                    addMember(owner, { name: v.name.getText(source), fn: false, type: made, params: [], ret: made });
                } else {
                    addMember(owner, { name: v.name.getText(source), fn: false, type: typeText(v.type, source), params: [] });
                }
            }
        } else if (ts.isClassDeclaration(s) && s.name) {
            pending.push({ name: s.name.text, qualified: inner + s.name.text, members: classMembers(s, source) });
            addMember(owner, { name: s.name.text, fn: false, type: inner + s.name.text, params: [], ret: inner + s.name.text });
        } else if (ts.isModuleDeclaration(s) && ts.isIdentifier(s.name)) {
            addMember(owner, { name: s.name.text, fn: false, type: inner + s.name.text, params: [], ret: inner + s.name.text });
            walkNamespace(s, inner, source);
        }
    }
}

function walkTop(source) {
    for (const s of source.statements) {
        if (ts.isModuleDeclaration(s) && ts.isIdentifier(s.name)) {
            walkNamespace(s, '', source);
        } else if (ts.isFunctionDeclaration(s) && s.name) {
            if (!globalNames.has(s.name.text)) {
                globalNames.add(s.name.text);
                const ps = params(s, source);
                globals.push({ name: s.name.text, fn: true, def: `${s.name.text}(${ps.map(p => p.name).join(', ')})` });
            }
        } else if (ts.isVariableStatement(s)) {
            for (const v of s.declarationList.declarations) {
                const name = v.name.getText(source);
                const made = constructible(v, '', source);
                if (made)
                    pending.push({ name, qualified: made, members: interfaces.get(made) });
                if (!globalNames.has(name)) {
                    globalNames.add(name);
                    globals.push({ name, fn: false, def: '' });
                }
            }
        } else if (ts.isClassDeclaration(s) && s.name) {
            pending.push({ name: s.name.text, qualified: s.name.text, members: classMembers(s, source) });
        }
    }
}

const folder = path.join(packFolder(work, meteorPackage), 'globals');
const files = fs.readdirSync(folder).filter(file => file.endsWith('.d.ts')).sort();
const sources = files.map(file => ts.createSourceFile(file, fs.readFileSync(path.join(folder, file), 'utf8'),
    ts.ScriptTarget.Latest, true));
sources.forEach(source => collectInterfaces(source.statements, '', source));
sources.forEach(walkTop);
for (const made of pending) {
    const cls = classOf(made.name, made.qualified);
    made.members.forEach(m => addMember(cls, m));
}

// The qualified names of the classes, for the return texts of variables.
const byQualified = new Map();
for (const cls of classes.values())
    byQualified.set(cls.qualified, cls);
const byShort = new Map();
for (const cls of classes.values()) {
    const short = cls.qualified.split('.').pop();
    if (!byShort.has(short))
        byShort.set(short, cls);
}
function classOfType(type, prefix) {
    const name = typeName(type);
    if (!name)
        return null;
    for (let scope = prefix; ; scope = scope.replace(/[^.]*\.$/, '')) {
        if (byQualified.has(scope + name))
            return byQualified.get(scope + name);
        if (!scope)
            break;
    }
    return null;
}

// Variables typed by a class of the data: their return and a class of their own name.
const extra = [];
for (const cls of [...classes.values()]) {
    const prefix = cls.qualified.includes('.') ? cls.qualified.replace(/[^.]*$/, '') : cls.qualified + '.';
    for (const m of cls.members) {
        if (m.fn || m.ret)
            continue;
        const target = classOfType(m.type, prefix);
        if (!target || target === cls)
            continue;
        m.ret = target.qualified;
        if (!classes.has(m.name))
            extra.push({ name: m.name, qualified: m.name, target });
    }
}
for (const e of extra) {
    if (classes.has(e.name))
        continue;
    const cls = classOf(e.name, e.qualified);
    e.target.members.forEach(m => addMember(cls, m));
}

let xml = '<?xml version="1.0" encoding="UTF-8"?>\n'
    + `<!-- Generated by scripts/make-js-library-data.sh from ${meteorPackage}; do not edit. -->\n<mjsac>\n`;
for (const g of globals)
    xml += `    <${g.fn ? 'globalf' : 'globalv'} name="${escape(g.name)}"${g.def ? ` def="${escape(g.def)}"` : ''}/>\n`;
let memberCount = 0;
for (const cls of classes.values()) {
    xml += `    <class name="${escape(cls.name)}"/>\n`;
    for (const m of cls.members) {
        memberCount++;
        xml += `        <${m.fn ? 'method' : 'member'} name="${escape(m.name)}" type="${escape(m.type)}"/>\n`;
        if (m.ret)
            xml += `        <desc return="${escape(m.ret)}"/>\n`;
        for (const p of m.params)
            xml += `        <param name="${escape(p.name)}" type="${escape(p.type)}"/>\n`;
    }
}
xml += '</mjsac>\n';
const out = path.join(plugins, 'CometelData', 'mjsac.xml');
fs.mkdirSync(path.dirname(out), { recursive: true });
fs.writeFileSync(out, xml);
console.log(`${out}: ${globals.length} globals, ${classes.size} classes, ${memberCount} members`);
