// Reads the unpacked npm packages of vue, angular and @types/meteor (folders named after
// the packs, below the first argument) and writes the three "topic" help indexes below
// the Plugins folder given second. Names and page addresses only.
//   node js-library-topics.js WORK PLUGINS VUE_SPEC ANGULAR_SPEC METEOR_SPEC
'use strict';
const fs = require('fs');
const path = require('path');
const ts = require('typescript');
const pack = require('./js-pack');

const [work, plugins, vuePackage, angularPackage, meteorPackage] = process.argv.slice(2);

function packFolder(pinned) {
    return pack.packFolder(work, pinned);
}

const { kebab } = pack;

const { writeIndex } = pack;

function parse(file) {
    return pack.parseWith(ts, file);
}

function memberName(member) {
    if (!member.name)
        return null;
    if (ts.isIdentifier(member.name) || ts.isStringLiteral(member.name))
        return member.name.text;
    return null;
}

// The members of the first interface of that name in the file.
function interfaceMembers(source, name) {
    const names = [];
    const visit = node => {
        if (ts.isInterfaceDeclaration(node) && node.name.text === name && names.length === 0) {
            for (const member of node.members) {
                const text = memberName(member);
                if (text && !names.includes(text))
                    names.push(text);
            }
            return;
        }
        ts.forEachChild(node, visit);
    };
    visit(source);
    return names;
}

function vueTopics() {
    const root = packFolder(vuePackage);
    const api = 'https://v2.vuejs.org/v2/api/#';
    const topics = [];
    const types = parse(path.join(root, 'types', 'vue.d.ts'));
    for (const name of interfaceMembers(types, 'VueConstructor'))
        topics.push({ name, dispname: `Vue.${name}`, location: `${api}Vue-${name}` });
    for (const name of interfaceMembers(types, 'Vue'))
        topics.push({ name, dispname: `vm.${name}`, location: `${api}vm-${name.replace(/^\$/, '')}` });

    const bundle = fs.readFileSync(path.join(root, 'dist', 'vue.js'), 'utf8');
    const directives = new Set();
    for (const match of bundle.matchAll(/['"](v-[a-z]+(?:-[a-z]+)*)['"]/g))
        directives.add(match[1]);
    for (const match of bundle.matchAll(/var \w*[dD]irectives\w* = \{([^}]*)\}/g)) {
        for (const entry of match[1].matchAll(/^\s*([a-z]+):/gm))
            directives.add(`v-${entry[1]}`);
    }
    for (const name of [...directives].sort())
        topics.push({ name, dispname: `${name} directive`, location: `${api}${name}` });

    const reserved = /isReservedAttribute = makeMap\('([^']*)'\)/.exec(bundle);
    for (const name of (reserved ? reserved[1].split(',') : []))
        topics.push({ name, dispname: `${name} attribute`, location: `${api}${name}` });

    const components = new Set();
    const builtIn = /isBuiltInTag = makeMap\('([^']*)'/.exec(bundle);
    for (const name of (builtIn ? builtIn[1].split(',') : []))
        components.add(name);
    const declared = parse(path.join(root, 'types', 'built-in-components.d.ts'));
    ts.forEachChild(declared, node => {
        if (ts.isVariableStatement(node)) {
            for (const variable of node.declarationList.declarations)
                components.add(kebab(variable.name.getText(declared)));
        }
    });
    for (const name of [...components].sort())
        topics.push({ name, dispname: `${name} component`, location: `${api}${name}` });
    return topics;
}

// The @ngdoc blocks of angular.js: kind, name ("$http", "angular.forEach",
// "$rootScope.Scope#$watch") and module. A member's page is its parent's, the member
// its anchor.
function angularTopics() {
    const root = packFolder(angularPackage);
    const source = fs.readFileSync(path.join(root, 'angular.js'), 'utf8');
    const docs = 'https://docs.angularjs.org/api/';
    const pages = new Map();
    const blocks = [];
    for (const comment of source.matchAll(/\/\*\*([\s\S]*?)\*\//g)) {
        const text = comment[1];
        const kind = /@ngdoc\s+(\w+)/.exec(text);
        const name = /@name\s+(\S+)/.exec(text);
        if (!kind || !name)
            continue;
        const module = /@module\s+(\S+)/.exec(text);
        blocks.push({ kind: kind[1], name: name[1], module: module ? module[1] : 'ng' });
    }
    for (const block of blocks) {
        if (!block.name.includes('#') && block.kind !== 'module')
            pages.set(block.name, `${docs}${block.module}/${block.kind}/${block.name}`);
    }
    const topics = [];
    for (const block of blocks) {
        if (block.kind === 'module') {
            topics.push({ name: block.name, dispname: block.name, location: `${docs}${block.name}` });
            continue;
        }
        const hash = block.name.indexOf('#');
        if (hash >= 0) {
            const owner = block.name.slice(0, hash);
            const member = block.name.slice(hash + 1);
            const page = pages.get(owner);
            if (page)
                topics.push({ name: member, dispname: `${owner}.${member}`, location: `${page}#${member}` });
            continue;
        }
        const page = pages.get(block.name);
        const dot = block.name.lastIndexOf('.');
        const short = dot >= 0 ? block.name.slice(dot + 1) : block.name;
        topics.push({ name: short, dispname: block.name, location: page });
        // Directives are written as attributes and elements in kebab case (ng-click).
        if (block.kind === 'directive' && kebab(short) !== short)
            topics.push({ name: kebab(short), dispname: block.name, location: page });
    }
    return topics;
}

// Meteor's declared modules ("meteor/tracker") and their namespaces: every function,
// variable, class and interface member below a namespace is a topic "Namespace.member",
// its location relative to the documentation site.
function meteorTopics() {
    const root = packFolder(meteorPackage);
    const folder = root;
    const topics = [];
    const add = (owner, name, page) => {
        topics.push({ name, dispname: `${owner}.${name}`, location: `${page}#${owner}-${name}` });
    };
    const walkNamespace = (node, owner, page, source) => {
        if (!node.body || !ts.isModuleBlock(node.body))
            return;
        for (const statement of node.body.statements) {
            if (ts.isFunctionDeclaration(statement) && statement.name)
                add(owner, statement.name.text, page);
            else if (ts.isVariableStatement(statement))
                statement.declarationList.declarations.forEach(v => add(owner, v.name.getText(source), page));
            else if (ts.isClassDeclaration(statement) && statement.name)
                add(owner, statement.name.text, page);
            else if (ts.isModuleDeclaration(statement))
                walkNamespace(statement, `${owner}.${statement.name.text}`, page, source);
        }
    };
    const files = fs.readdirSync(folder).filter(file => file.endsWith('.d.ts')).sort();
    for (const file of files) {
        const source = parse(path.join(folder, file));
        const page = `api/${file.replace(/\.d\.ts$/, '')}.html`;
        const visit = node => {
            if (ts.isModuleDeclaration(node) && ts.isIdentifier(node.name)) {
                walkNamespace(node, node.name.text, page, source);
                return;
            }
            ts.forEachChild(node, visit);
        };
        visit(source);
    }
    return topics;
}

writeIndex(path.join(plugins, 'PanoraData', 'vjshelp.xml'), vuePackage, vueTopics());
writeIndex(path.join(plugins, 'FacetorData', 'ajshelp.xml'), angularPackage, angularTopics());
writeIndex(path.join(plugins, 'CometelData', 'mjshelp.xml'), meteorPackage, meteorTopics());
