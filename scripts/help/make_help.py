#!/usr/bin/python3
"""Writes the help indexes made from Debian packages and from Python itself.

  python3 scripts/help/make_help.py OUTPUT_DIR [NAME...]

  mysql50.xml     SQL functions and statements: the help topics of mariadb-server-core
                  (/usr/share/mysql/fill_help_tables.sql), names and categories only
  jsobjects.xml   JavaScript built-in objects and their members:
                  node-mdn-browser-compat-data (javascript/builtins)
  qsshelp.xml     Qt style sheet classes, properties, pseudo-states and sub-controls:
                  the tables of qtbase5-doc-html's stylesheet-reference.html
  scsshelp.xml    SCSS at-rules and built-in functions: the short list below
  pythonhelp.xml  the standard library of this python3, by introspection (a module tree)

Only names and the page addresses built from them are written, never documentation text.
"""

import html
import importlib
import inspect
import json
import os
import re
import sys
import warnings
from xml.sax.saxutils import quoteattr

HEAD = '<?xml version="1.0" encoding="UTF-8"?>'


def write(out, name, lines):
    with open(os.path.join(out, name), 'w', encoding='utf-8') as f:
        f.write('\n'.join([HEAD] + lines + ['']))


def topic(name, shown, location=None, links=()):
    text = '<topic name=%s dispname=%s' % (quoteattr(name), quoteattr(shown))
    if location:
        text += ' location=%s' % quoteattr(location)
    if not links:
        return text + '/>'
    return text + '>' + ''.join('<link name=%s location=%s/>' % (quoteattr(n), quoteattr(l)) for n, l in links) + '</topic>'


# --- MySQL -------------------------------------------------------------------------------

MYSQL_HELP = '/usr/share/mysql/fill_help_tables.sql'

# The reference manual keeps each group of functions and operators on one page, with an
# anchor per function; statements and types have a page of their own.
FUNCTION_PAGES = {
    'Numeric Functions': 'mathematical-functions.html',
    'String Functions': 'string-functions.html',
    'Date and Time Functions': 'date-and-time-functions.html',
    'Control flow functions': 'control-flow-functions.html',
    'Encryption Functions': 'encryption-functions.html',
    'Information Functions': 'information-functions.html',
    'Miscellaneous Functions': 'miscellaneous-functions.html',
    'Functions and Modifiers for Use with GROUP BY': 'group-by-functions.html',
    'Bit Functions': 'bit-functions.html',
    'Comparison operators': 'comparison-operators.html',
    'Logical operators': 'logical-operators.html',
}
SKIPPED_CATEGORIES = {'Help Metadata', 'Contents'}


def sql_text(literal):
    return re.sub(r'\\(.)', r'\1', literal)


def make_mysql(out):
    with open(MYSQL_HELP, encoding='utf-8') as f:
        sql = f.read()
    categories = {}
    for cid, name in re.findall(r"help_category \(help_category_id,name,parent_category_id,url\) "
                                r"values \((\d+),'((?:[^'\\]|\\.)*)'", sql, re.I):
        categories[cid] = sql_text(name)
    names = {}
    for cid, name in re.findall(r"INSERT INTO help_topic \(help_topic_id, help_category_id, name, [^)]*\) "
                                r"VALUES \(\d+, (\d+), '((?:[^'\\]|\\.)*)'", sql, re.I):
        category = categories.get(cid, '')
        name = sql_text(name)
        if category in SKIPPED_CATEGORIES or not re.match(r'^[A-Za-z_][A-Za-z0-9_ ]*$', name):
            continue
        if category in FUNCTION_PAGES:
            page = FUNCTION_PAGES[category] + '#function_' + name.lower().replace(' ', '-')
        else:
            page = name.lower().replace('_', '-').replace(' ', '-') + '.html'
        names.setdefault(name, page)
    lines = ['<help>', '<root name="refman" dispname="dev.mysql.com"/>']
    for name in sorted(names):
        lines.append(topic(name, name, links=[('refman', names[name])]))
    lines.append('</help>')
    write(out, 'mysql50.xml', lines)


# --- JavaScript --------------------------------------------------------------------------

BCD = '/usr/share/nodejs/@mdn/browser-compat-data/javascript/builtins'
MDN = 'https://developer.mozilla.org'


def mdn_page(record, fallback):
    url = (record.get('__compat') or {}).get('mdn_url') or fallback
    # The reference serves its pages under a language folder.
    return re.sub(r'^https://developer\.mozilla\.org/docs/', MDN + '/en-US/docs/', url)


def make_js(out):
    lines = ['<help>']
    for file in sorted(os.listdir(BCD)):
        if not file.endswith('.json'):
            continue
        with open(os.path.join(BCD, file), encoding='utf-8') as f:
            builtins = json.load(f)['javascript']['builtins']
        for name in sorted(builtins):
            record = builtins[name]
            base = MDN + '/en-US/docs/Web/JavaScript/Reference/Global_Objects/' + name
            lines.append('<class name=%s location=%s>' % (quoteattr(name), quoteattr(mdn_page(record, base))))
            for member in sorted(record):
                if member.startswith('__') or member == name or not re.match(r'^[A-Za-z_$][\w$]*$', member):
                    continue
                if not isinstance(record[member], dict):
                    continue
                lines.append(topic(member, member, mdn_page(record[member], base + '/' + member)))
            lines.append('</class>')
    lines.append('</help>')
    write(out, 'jsobjects.xml', lines)


# --- QSS ---------------------------------------------------------------------------------

QT_REFERENCE = '/usr/share/qt5/doc/qtwidgets/stylesheet-reference.html'
QT_PAGE = 'https://doc.qt.io/qt-5/stylesheet-reference.html#'


def make_qss(out):
    with open(QT_REFERENCE, encoding='utf-8') as f:
        page = f.read()
    sections = re.split(r'<h2 id="([a-z-]+)">', page)
    rows = {sections[i]: sections[i + 1] for i in range(1, len(sections) - 1, 2)}
    lines = ['<help>']
    for name, anchor in re.findall(r'<tr[^>]*><td ><a href="[^"]*">(Q\w+)</a> <a name="([^"]+)"></a>',
                                   rows.get('list-of-stylable-widgets', '')):
        lines.append(topic(name, name, QT_PAGE + anchor))
    # Rows without an anchor of their own lead to their table.
    for section, mark in (('list-of-properties', ''), ('list-of-pseudo-states', ':'), ('list-of-sub-controls', '::')):
        for name, anchor in re.findall(r'<tr[^>]*><td >(?:<b>)?<code>' + mark + r'([\w-]+)</code>(?:</b>)?\s*\*?\s*'
                                       r'(?:<a name="([^"]+)"></a>)?', rows.get(section, '')):
            lines.append(topic(name, mark + name, QT_PAGE + (anchor or section)))
    lines.append('</help>')
    write(out, 'qsshelp.xml', lines)


# --- SCSS --------------------------------------------------------------------------------

SASS = 'https://sass-lang.com/documentation/'
SCSS_AT_RULES = ['use', 'forward', 'import', 'mixin', 'include', 'function', 'return', 'extend',
                 'error', 'warn', 'debug', 'at-root', 'if', 'else', 'each', 'for', 'while', 'content']
# The pages that document the at-rules not on a page of their own.
SCSS_AT_PAGES = {'include': 'mixin', 'content': 'mixin', 'return': 'function', 'else': 'control/if',
                 'if': 'control/if', 'each': 'control/each', 'for': 'control/for', 'while': 'control/while'}
SCSS_FUNCTIONS = {
    'color': ['adjust-hue', 'alpha', 'blue', 'complement', 'darken', 'desaturate', 'grayscale', 'green',
              'hue', 'invert', 'lighten', 'lightness', 'mix', 'opacify', 'red', 'saturate', 'saturation',
              'scale-color', 'adjust-color', 'change-color', 'transparentize', 'fade-in', 'fade-out', 'ie-hex-str'],
    'list': ['append', 'index', 'is-bracketed', 'join', 'length', 'list-separator', 'nth', 'set-nth', 'zip'],
    'map': ['map-get', 'map-has-key', 'map-keys', 'map-merge', 'map-remove', 'map-values'],
    'math': ['abs', 'ceil', 'comparable', 'floor', 'max', 'min', 'percentage', 'random', 'round', 'unit', 'unitless'],
    'meta': ['call', 'content-exists', 'feature-exists', 'function-exists', 'get-function', 'global-variable-exists',
             'inspect', 'keywords', 'mixin-exists', 'type-of', 'variable-exists'],
    'selector': ['is-superselector', 'selector-append', 'selector-extend', 'selector-nest', 'selector-parse',
                 'selector-replace', 'selector-unify', 'simple-selectors'],
    'string': ['quote', 'str-index', 'str-insert', 'str-length', 'str-slice', 'to-lower-case', 'to-upper-case',
               'unique-id', 'unquote'],
}


def make_scss(out):
    lines = ['<help>']
    for rule in SCSS_AT_RULES:
        lines.append(topic(rule, '@' + rule, SASS + 'at-rules/' + SCSS_AT_PAGES.get(rule, rule)))
    for module in sorted(SCSS_FUNCTIONS):
        for name in SCSS_FUNCTIONS[module]:
            lines.append(topic(name, name + '()', SASS + 'modules/' + module + '#' + name))
    lines.append('</help>')
    write(out, 'scsshelp.xml', lines)


# --- Python ------------------------------------------------------------------------------

PYDOC = 'https://docs.python.org/3/library/'
# Modules that do something when imported, or that need a display.
SKIPPED_MODULES = {'antigravity', 'this', 'idlelib', 'tkinter', 'turtle', 'turtledemo', 'lib2to3', 'pydoc_data',
                   'ensurepip', 'venv', 'xxlimited', 'xxsubtype', 'msilib', 'winreg', 'winsound', 'nt', 'msvcrt',
                   '_winapi', 'distutils'}


def public(names):
    return sorted(n for n in names if not n.startswith('_') and re.match(r'^\w+$', n))


def python_members(module, fullname):
    """The functions and classes a module defines itself, as tree lines."""
    lines = []
    for name in public(getattr(module, '__all__', None) or dir(module)):
        try:
            value = getattr(module, name)
        except Exception:
            continue
        # What the module defines, also through a private or platform module of its own
        # ("os.path" is "posixpath").
        owner = (getattr(value, '__module__', None) or '').lstrip('_')
        if owner and owner not in (fullname, module.__name__.lstrip('_')) and not owner.startswith(fullname.split('.')[0]):
            continue
        if inspect.isclass(value):
            lines.append('<class name=%s link=%s>' % (quoteattr(name), quoteattr('#%s.%s' % (fullname, name))))
            for member in public(vars(value)):
                if callable(getattr(value, member, None)):
                    lines.append('<method name=%s link=%s/>' % (quoteattr(member),
                                                                   quoteattr('#%s.%s.%s' % (fullname, name, member))))
            lines.append('</class>')
        elif inspect.isroutine(value):
            lines.append('<function name=%s link=%s/>' % (quoteattr(name), quoteattr('#%s.%s' % (fullname, name))))
    return lines


def make_python(out):
    import builtins
    warnings.simplefilter('ignore')
    lines = ['<help>']
    # The built-in functions, exceptions and types have pages of their own, not a module's.
    lines.append('<base name="hlp_speclink" link=%s/>' % quoteattr(PYDOC + 'functions.html'))
    for name in public(dir(builtins)):
        if inspect.isroutine(getattr(builtins, name)):
            lines.append('<function name=%s link=%s/>' % (quoteattr(name), quoteattr('#' + name)))
    lines.append('<base name="hlp_speclink" link=%s/>' % quoteattr(PYDOC + 'exceptions.html'))
    for name in public(dir(builtins)):
        value = getattr(builtins, name)
        if inspect.isclass(value) and issubclass(value, BaseException):
            lines.append('<exception name=%s link=%s/>' % (quoteattr(name), quoteattr('#' + name)))
    lines.append('<base name="hlp_speclink" link=%s/>' % quoteattr(PYDOC + 'stdtypes.html'))
    for name in public(dir(builtins)):
        value = getattr(builtins, name)
        if inspect.isclass(value) and not issubclass(value, BaseException):
            lines.append('<class name=%s link=%s>' % (quoteattr(name), quoteattr('#' + name)))
            for member in public(vars(value)):
                lines.append('<method name=%s link=%s/>' % (quoteattr(member), quoteattr('#%s.%s' % (name, member))))
            lines.append('</class>')

    names = sorted(n for n in sys.stdlib_module_names if not n.startswith('_') and n not in SKIPPED_MODULES)
    # Submodules with pages of their own, nested in their package's node.
    submodules = {}
    for package in names:
        try:
            module = importlib.import_module(package)
        except Exception:
            continue
        for sub in public(dir(module)):
            value = getattr(module, sub, None)
            if inspect.ismodule(value) and sys.modules.get(package + '.' + sub) is value:
                submodules.setdefault(package, []).append(sub)
    for package in names:
        try:
            module = importlib.import_module(package)
        except Exception:
            continue
        lines.append('<module name=%s link=%s>' % (quoteattr(package), quoteattr(PYDOC + package + '.html')))
        lines.extend(python_members(module, package))
        for sub in submodules.get(package, []):
            full = package + '.' + sub
            try:
                submodule = importlib.import_module(full)
            except Exception:
                continue
            lines.append('<module name=%s link=%s>' % (quoteattr(sub), quoteattr(PYDOC + full.lower() + '.html')))
            lines.extend(python_members(submodule, full))
            lines.append('</module>')
        lines.append('</module>')
    lines.append('</help>')
    write(out, 'pythonhelp.xml', lines)


MAKERS = {'mysql50.xml': make_mysql, 'jsobjects.xml': make_js, 'qsshelp.xml': make_qss,
          'scsshelp.xml': make_scss, 'pythonhelp.xml': make_python}

if __name__ == '__main__':
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    wanted = sys.argv[2:] or list(MAKERS)
    for file in wanted:
        MAKERS[file](sys.argv[1])
