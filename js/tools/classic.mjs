// Builds the page API's part of tanwick.js from the modules of src/: each module becomes
// a function scope, its imports the exports of the modules before it, and the exports
// of src/index.js become properties of window.tanwick. The part stands at the end of
// tanwick.js between two marker lines; everything above them is left as it is.
//
//   node tools/classic.mjs           rewrites the part in tanwick.js
//   node tools/classic.mjs --check   fails when tanwick.js does not hold the current part
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(here);
const SOURCES = path.join(root, 'src');
const CLASSIC = path.join(root, 'tanwick.js');
export const BEGIN = '// ---- The page API, built from src/ by tools/classic.mjs: edit the modules, not this part ----';
export const END = '// ---- End of the page API ----';

const IMPORT = /^import \{([^}]*)\} from '\.\/([a-z_]+)\.js';$/;
const EXPORT_DECLARATION = /^export (?=(?:async )?function |const |let |class )/;
const DECLARED_NAME = /^(?:async )?(?:function\*? |const |let |class )([A-Za-z_$][\w$]*)/;
const EXPORT_LIST = /^export \{([^}]*)\};?$/;

function names(list) {
  return list.split(',').map((item) => item.trim()).filter(Boolean).map((item) => {
    const [name, alias] = item.split(/\s+as\s+/);
    return { name, alias: alias || name };
  });
}

// One module: its imports, its exports and its body without the import and export forms.
function readModule(name) {
  const lines = fs.readFileSync(path.join(SOURCES, `${name}.js`), 'utf8').split('\n');
  const imports = [];
  const exported = [];
  const body = [];
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    if (line.startsWith('import ')) {
      const match = IMPORT.exec(line);
      if (!match) throw new Error(`${name}.js:${i + 1}: an import is one line "import { ... } from './x.js';"`);
      imports.push({ from: match[2], names: names(match[1]) });
      continue;
    }
    if (line.startsWith('export {')) {
      let statement = line;
      while (!statement.includes('}')) statement += ' ' + lines[++i].trim();
      const match = EXPORT_LIST.exec(statement.trim());
      if (!match) throw new Error(`${name}.js:${i + 1}: an export list is "export { a, b as c };"`);
      exported.push(...names(match[1]));
      continue;
    }
    if (line.startsWith('export ')) {
      if (!EXPORT_DECLARATION.test(line)) throw new Error(`${name}.js:${i + 1}: exports are declarations or one export list`);
      const declaration = line.slice('export '.length);
      exported.push({ name: DECLARED_NAME.exec(declaration)[1], alias: DECLARED_NAME.exec(declaration)[1] });
      body.push(declaration);
      continue;
    }
    body.push(line);
  }
  return { name, imports, exported, body };
}

// The modules index.js reaches, each after the ones it imports.
function ordered() {
  const done = new Map();
  const visiting = new Set();
  const visit = (name) => {
    if (done.has(name)) return;
    if (visiting.has(name)) throw new Error(`import cycle through ${name}.js`);
    visiting.add(name);
    const module = readModule(name);
    for (const { from } of module.imports) visit(from);
    visiting.delete(name);
    done.set(name, module);
  };
  visit('index');
  return [...done.values()];
}

function indent(lines) {
  return lines.map((line) => (line === '' ? '' : '    ' + line));
}

export function buildPart() {
  const out = [BEGIN, '(function (window) {', "  'use strict';", '', '  // Included twice: the first copy stays.',
               '  if (!window.tanwick || window.tanwick.files) {', '    return;', '  }', '  var modules = {};'];
  for (const module of ordered()) {
    const body = [];
    for (const { from, names: imported } of module.imports) {
      body.push(`const { ${imported.map(({ name, alias }) => (name === alias ? name : `${name}: ${alias}`)).join(', ')} } = modules.${from};`);
    }
    for (const line of module.body) {
      if (line === '' && (body.length === 0 || body[body.length - 1] === '')) continue;
      body.push(line);
    }
    while (body.length > 0 && body[body.length - 1] === '') body.pop();
    const result = module.exported.map(({ name, alias }) => `${alias}: ${name}`).join(', ');
    body.push(`return { ${result} };`);
    out.push('', `  // src/${module.name}.js`, `  modules.${module.name} = (function () {`, ...indent(body), '  })();');
  }
  out.push('', '  Object.assign(window.tanwick, modules.index);', '})(window);', END, '');
  return out.join('\n');
}

// tanwick.js with the part replaced, or with it appended when it has none yet.
export function withPart(text, part) {
  const begin = text.indexOf(BEGIN);
  if (begin < 0) return text.replace(/\n*$/, '\n\n') + part;
  const end = text.indexOf(END, begin);
  return text.slice(0, begin) + part + text.slice(end + END.length + 1);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const text = fs.readFileSync(CLASSIC, 'utf8');
  const updated = withPart(text, buildPart());
  if (process.argv.includes('--check')) {
    if (updated !== text) {
      console.error('tanwick.js does not hold the page API built from src/: run node js/tools/classic.mjs');
      process.exit(1);
    }
  } else if (updated !== text) {
    fs.writeFileSync(CLASSIC, updated);
  }
}
