'use strict';

// What `npm pack` puts in the tarball a bundler project installs.

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');

test('the packed package holds the modules, the declarations and the classic script, and nothing of the tests', () => {
  const [packed] = JSON.parse(execFileSync('npm', ['pack', '--dry-run', '--json', '--ignore-scripts'],
                                           { cwd: __dirname, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
  const files = packed.files.map((file) => file.path).sort();
  assert.equal(packed.name, 'tanwick');
  for (const wanted of ['package.json', 'src/index.js', 'src/package.json', 'src/files.js', 'types/index.d.ts', 'tanwick.js', 'README.md']) {
    assert.ok(files.includes(wanted), `${wanted} in ${files.join(', ')}`);
  }
  assert.deepEqual(files.filter((file) => /_test\.js$|fake_page|node_modules|tools\/|types_check/.test(file)), []);
});

test('a project installs the packed tarball and imports the namespaces and their types from it', async () => {
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const { pathToFileURL } = require('node:url');
  const project = fs.mkdtempSync(path.join(os.tmpdir(), 'tanwick-pack-'));
  try {
    const quiet = { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] };
    const [packed] = JSON.parse(execFileSync('npm', ['pack', '--json', '--ignore-scripts', '--pack-destination', project],
                                             { cwd: __dirname, ...quiet }));
    fs.writeFileSync(path.join(project, 'package.json'), JSON.stringify({ name: 'uses-tanwick', private: true }));
    execFileSync('npm', ['install', '--offline', '--no-audit', '--no-fund', path.join(project, packed.filename)],
                 { cwd: project, ...quiet });
    const installed = path.join(project, 'node_modules', 'tanwick');
    assert.ok(fs.existsSync(path.join(installed, 'types', 'index.d.ts')));
    const entry = require.resolve('tanwick', { paths: [project] });
    const api = await import(pathToFileURL(entry).href);
    for (const name of ['files', 'storage', 'notifications', 'media', 'TanwickError']) assert.ok(name in api, name);
  } finally {
    fs.rmSync(project, { recursive: true, force: true });
  }
});
