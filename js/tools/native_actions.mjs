// The action tables of the program's plug-ins, read from the C++ sources: for each class
// the program ships (app/class_table.cpp), the sorted action names of its
// TWKActionTable::of<Class>({{"name", &Class::member}, ...}).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const REPOSITORY = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const FOLDERS = ['host', 'webview', 'plugins', 'app'];
const TABLE = /TWKActionTable::of<(\w+)>\(/g;
const ENTRY = /\{\s*"([A-Za-z_][\w]*)"\s*,/g;
const REGISTERED = /shipped<(\w+)>\(/g;

function sources(folder) {
  const found = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) found.push(...sources(file));
    else if (entry.name.endsWith('.cpp') && !entry.name.endsWith('_test.cpp')) found.push(file);
  }
  return found;
}

// The text of the call's parentheses, from the one after `start`.
function argumentsAt(text, start) {
  let depth = 0;
  for (let i = start; i < text.length; i++) {
    if (text[i] === '(') depth++;
    else if (text[i] === ')' && --depth === 0) return text.slice(start, i + 1);
  }
  throw new Error('an action table without its closing parenthesis');
}

export function nativeActionTables(repository = REPOSITORY) {
  const classTable = fs.readFileSync(path.join(repository, 'app', 'class_table.cpp'), 'utf8');
  const registered = new Set([...classTable.matchAll(REGISTERED)].map((match) => match[1]));
  const tables = {};
  for (const folder of FOLDERS) {
    for (const file of sources(path.join(repository, folder))) {
      const text = fs.readFileSync(file, 'utf8');
      for (const match of text.matchAll(TABLE)) {
        if (!registered.has(match[1])) continue;
        const body = argumentsAt(text, match.index + match[0].length - 1);
        const names = [...body.matchAll(ENTRY)].map((entry) => entry[1]);
        tables[match[1]] = [...new Set([...(tables[match[1]] || []), ...names])].sort();
      }
    }
  }
  return tables;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  console.log(JSON.stringify(nativeActionTables(), null, 2));
}
