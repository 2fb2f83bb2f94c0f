// Reads the unpacked npm declarations of React, Ember, Backbone and Angular (folders named
// after the packs, below the first argument) and writes the four framework plug-ins'
// "topic" help indexes below the Plugins folder given second: KinetraData/rjshelp.xml,
// GlowenData/ejshelp.xml, SpinalData/bjshelp.xml, FacetryData/atshelp.xml. Names, display
// names in the forms the help handlers read ("Component.setState (state, callback)",
// "React.useState", "Backbone.View.extend", "ngIf directive") and https page addresses.
//   node framework-topics.js WORK PLUGINS REACT EMBER EMBER_OBJECT BACKBONE CORE COMMON
'use strict';
const fs = require('fs');
const path = require('path');
const ts = require('typescript');
const pack = require('./js-pack');

const [work, plugins, reactPackage, emberPackage, emberObjectPackage, backbonePackage, corePackage,
    commonPackage] = process.argv.slice(2);

// Every location is an absolute https address.
function writeIndex(file, sources, topics) {
    for (const topic of topics) {
        if (!/^https:\/\//.test(topic.location))
            throw new Error(`not an https address: ${topic.location}`);
    }
    pack.writeIndex(file, sources, topics);
}

function parse(file) {
    return pack.parseWith(ts, file);
}

function nameOf(node) {
    if (!node.name)
        return null;
    if (ts.isIdentifier(node.name) || ts.isStringLiteral(node.name))
        return node.name.text;
    return null;
}

function isStatic(member) {
    return (ts.getCombinedModifierFlags(member) & ts.ModifierFlags.Static) !== 0;
}

function isPrivate(member) {
    return (ts.getCombinedModifierFlags(member) & (ts.ModifierFlags.Private | ts.ModifierFlags.Protected)) !== 0;
}

// A method's parameter names: "(state, callback)".
function parameters(member) {
    return '(' + member.parameters.map(p => p.name.getText()).filter(n => n !== 'this').join(', ') + ')';
}

// The statements of the namespace of that name, wherever it is declared in the file.
function namespaceStatements(source, name) {
    const statements = [];
    const visit = node => {
        if (ts.isModuleDeclaration(node) && ts.isIdentifier(node.name) && node.name.text === name
            && node.body && ts.isModuleBlock(node.body)) {
            statements.push(...node.body.statements);
            return;
        }
        ts.forEachChild(node, visit);
    };
    visit(source);
    return statements;
}

function declaredNames(statement) {
    if (ts.isVariableStatement(statement))
        return statement.declarationList.declarations.map(v => v.name.getText());
    const name = nameOf(statement);
    return name ? [name] : [];
}

function reactTopics() {
    const folder = pack.packFolder(work, reactPackage);
    const source = parse(path.join(folder, 'index.d.ts'));
    const page = 'https://react.dev/reference/react/';
    const topics = [];
    const members = new Map();
    for (const statement of namespaceStatements(source, 'React')) {
        if (ts.isFunctionDeclaration(statement) || ts.isVariableStatement(statement)) {
            for (const name of declaredNames(statement))
                topics.push({ name: name.toLowerCase(), dispname: `React.${name}`, location: page + name });
        } else if (ts.isClassDeclaration(statement) && statement.name) {
            const cls = statement.name.text;
            topics.push({ name: cls.toLowerCase(), dispname: `React.${cls}`, location: page + cls });
            if (cls === 'Component')
                members.set(cls, statement.members);
        } else if (ts.isInterfaceDeclaration(statement)
                   && ['ComponentLifecycle', 'NewLifecycle', 'DeprecatedLifecycle'].includes(statement.name.text)) {
            const own = members.get('lifecycle') || [];
            members.set('lifecycle', own.concat(statement.members));
        }
    }
    // The class's members and its lifecycle methods, as "Component.<member>".
    const component = (members.get('Component') || []).concat(members.get('lifecycle') || []);
    for (const member of component) {
        const name = nameOf(member);
        if (!name || isPrivate(member) || ts.isConstructorDeclaration(member))
            continue;
        const callable = ts.isMethodDeclaration(member) || ts.isMethodSignature(member);
        const dispname = callable ? `Component.${name} ${parameters(member)}` : `Component.${name}`;
        topics.push({ name: name.toLowerCase(), dispname, location: `${page}Component#${name.toLowerCase()}` });
    }
    return topics;
}

function emberTopics() {
    const folder = pack.packFolder(work, emberPackage);
    const source = parse(path.join(folder, 'index.d.ts'));
    const version = emberPackage.replace(/^.*@(\d+\.\d+).*$/, '$1');
    const api = `https://api.emberjs.com/ember/${version}/`;
    const topics = [];
    for (const statement of namespaceStatements(source, 'Ember')) {
        if (ts.isTypeAliasDeclaration(statement) || ts.isInterfaceDeclaration(statement))
            continue;
        for (const name of declaredNames(statement)) {
            const location = ts.isClassDeclaration(statement) ? `${api}classes/${name}` : `${api}classes/Ember`;
            topics.push({ name: name.toLowerCase(), dispname: `Ember.${name}`, location });
        }
    }
    // The class methods every Ember object has ("Ember.Object.create"), from the base
    // class's own declarations.
    const core = parse(path.join(pack.packFolder(work, emberObjectPackage), 'core.d.ts'));
    const visit = node => {
        if (ts.isClassDeclaration(node) && node.name && node.name.text === 'CoreObject') {
            for (const member of node.members) {
                const name = nameOf(member);
                if (!name || isPrivate(member))
                    continue;
                const kind = isStatic(member) ? 'methods' : 'properties';
                topics.push({
                    name: name.toLowerCase(),
                    dispname: `Ember.Object.${name}`,
                    location: `${api}classes/EmberObject/${kind}/${name}?anchor=${name}`,
                });
            }
            return;
        }
        ts.forEachChild(node, visit);
    };
    visit(core);
    return topics;
}

function backboneTopics() {
    const folder = pack.packFolder(work, backbonePackage);
    const source = parse(path.join(folder, 'index.d.ts'));
    const page = 'https://backbonejs.org/#';
    const topics = [];
    const classes = new Map();
    const statements = namespaceStatements(source, 'Backbone');
    for (const statement of statements) {
        if (ts.isClassDeclaration(statement) && statement.name)
            classes.set(statement.name.text, statement);
    }
    // The documented classes; their bases ("ModelBase", "EventsMixin") add their members.
    const baseOf = cls => {
        const heritage = (cls.heritageClauses || []).find(h => h.token === ts.SyntaxKind.ExtendsKeyword);
        if (!heritage)
            return null;
        return classes.get(heritage.types[0].expression.getText()) || null;
    };
    for (const statement of statements) {
        if (ts.isFunctionDeclaration(statement) || ts.isVariableStatement(statement)) {
            for (const name of declaredNames(statement))
                topics.push({ name: name.toLowerCase(), dispname: `Backbone.${name}`, location: `${page}Utility-Backbone-${name}` });
            continue;
        }
        if (!ts.isClassDeclaration(statement) || !statement.name)
            continue;
        const cls = statement.name.text;
        if (/(Base|Mixin)$/.test(cls) || isPrivate(statement))
            continue;
        topics.push({ name: cls.toLowerCase(), dispname: `Backbone.${cls}`, location: `${page}${cls}` });
        const seen = new Set();
        for (let owner = statement; owner; owner = baseOf(owner)) {
            // The events' own section of the page; a base's members under the class.
            const own = owner.name.text;
            const anchor = own === 'EventsMixin' ? 'Events' : /(Base|Mixin)$/.test(own) ? cls : own;
            for (const member of owner.members) {
                const name = nameOf(member);
                if (!name || seen.has(name) || isPrivate(member) || name.startsWith('_')
                    || ts.isConstructorDeclaration(member))
                    continue;
                seen.add(name);
                topics.push({
                    name: name.toLowerCase(),
                    dispname: `Backbone.${cls}.${name}`,
                    location: `${page}${anchor}-${name}`,
                });
            }
        }
    }
    return topics;
}

// The entry declaration file of an Angular package ("types/core.d.ts", or "index.d.ts" in
// older packs), the files it re-exports from, and its public names: exported name ->
// the name declared in those files.
function angularEntry(root, area) {
    const entry = [path.join(root, 'types', `${area}.d.ts`), path.join(root, 'index.d.ts')].find(f => fs.existsSync(f));
    const source = parse(entry);
    const sources = [source];
    const names = new Map();
    for (const statement of source.statements) {
        if (ts.isExportDeclaration(statement) && statement.exportClause && ts.isNamedExports(statement.exportClause)) {
            for (const element of statement.exportClause.elements)
                names.set(element.name.text, (element.propertyName || element.name).text);
            if (statement.moduleSpecifier && statement.moduleSpecifier.text.startsWith('./')) {
                const file = path.join(path.dirname(entry), statement.moduleSpecifier.text.replace(/\.js$/, '') + '.d.ts');
                if (fs.existsSync(file) && !sources.some(s => s.fileName === file))
                    sources.push(parse(file));
            }
        } else if ((ts.getCombinedModifierFlags(statement) & ts.ModifierFlags.Export) !== 0) {
            for (const name of declaredNames(statement))
                names.set(name, name);
        }
    }
    const declarations = new Map();
    for (const file of sources) {
        for (const statement of file.statements) {
            for (const name of declaredNames(statement)) {
                if (!declarations.has(name))
                    declarations.set(name, statement);
            }
        }
    }
    return { names, declarations };
}

// Angular's exported classes, functions and constants with their members, and the
// directives' attribute selectors and inputs ("ngIf directive", "ngIfElse attribute").
function angularTopics() {
    const topics = [];
    for (const [pinned, area] of [[corePackage, 'core'], [commonPackage, 'common']]) {
        const { names, declarations } = angularEntry(pack.packFolder(work, pinned), area);
        const page = `https://angular.dev/api/${area}/`;
        for (const [name, local] of names) {
            const statement = declarations.get(local);
            if (!statement || /^[ɵ_]/.test(name) || ts.isTypeAliasDeclaration(statement)
                || ts.isModuleDeclaration(statement) || ts.isImportDeclaration(statement))
                continue;
            topics.push({ name: name.toLowerCase(), dispname: name, location: page + name });
            if (!ts.isClassDeclaration(statement) && !ts.isInterfaceDeclaration(statement))
                continue;
            for (const member of statement.members) {
                const memberName = nameOf(member);
                if (!memberName || /^[ɵ_]/.test(memberName) || isPrivate(member) || ts.isConstructorDeclaration(member))
                    continue;
                topics.push({ name: memberName.toLowerCase(), dispname: `${name}.${memberName}`, location: `${page}${name}#${memberName}` });
            }
            // The directive's declaration: its selector, then its inputs by alias.
            const declaration = statement.members.find(m => nameOf(m) === 'ɵdir' || nameOf(m) === 'ɵcmp');
            if (!declaration || !declaration.type || !ts.isTypeReferenceNode(declaration.type))
                continue;
            const [, selector, , inputs] = declaration.type.typeArguments || [];
            if (!selector || !ts.isLiteralTypeNode(selector) || !ts.isStringLiteral(selector.literal))
                continue;
            const text = selector.literal.text;
            for (const match of text.matchAll(/\[([A-Za-z][\w-]*)\]/g))
                topics.push({ name: match[1].toLowerCase(), dispname: `${match[1]} directive`, location: page + name });
            if (nameOf(declaration) === 'ɵcmp') {
                for (const match of text.matchAll(/(?:^|,)\s*([a-z][\w-]*)/g))
                    topics.push({ name: match[1].toLowerCase(), dispname: `${match[1]} component`, location: page + name });
            }
            if (!inputs || !ts.isTypeLiteralNode(inputs))
                continue;
            for (const input of inputs.members) {
                const alias = input.type && ts.isTypeLiteralNode(input.type)
                    ? input.type.members.find(m => nameOf(m) === 'alias') : null;
                const aliasName = alias && alias.type && ts.isLiteralTypeNode(alias.type)
                    ? alias.type.literal.text : nameOf(input);
                if (aliasName && !text.includes(`[${aliasName}]`))
                    topics.push({ name: aliasName.toLowerCase(), dispname: `${aliasName} attribute`, location: page + name });
            }
        }
    }
    return topics;
}

writeIndex(path.join(plugins, 'KinetraData', 'rjshelp.xml'), [reactPackage], reactTopics());
writeIndex(path.join(plugins, 'GlowenData', 'ejshelp.xml'), [emberPackage, emberObjectPackage], emberTopics());
writeIndex(path.join(plugins, 'SpinalData', 'bjshelp.xml'), [backbonePackage], backboneTopics());
writeIndex(path.join(plugins, 'FacetryData', 'atshelp.xml'), [corePackage, commonPackage], angularTopics());
