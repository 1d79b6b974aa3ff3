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
