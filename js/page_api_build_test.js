'use strict';

// The page API ships twice, as ES modules (src/) and inside tanwick.js: both must be the
// same code with the same exports.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadPage } = require('./fake_page.js');

test('tanwick.js holds the page API built from the current modules, after the untouched bridge', async () => {
  const { buildPart, BEGIN } = await import('./tools/classic.mjs');
  const text = fs.readFileSync(path.join(__dirname, 'tanwick.js'), 'utf8');
  assert.equal(text.slice(text.indexOf(BEGIN)), buildPart(), 'run node js/tools/classic.mjs');
  assert.ok(text.indexOf(BEGIN) > text.indexOf('window.tanwick = {'), 'the part comes after the bridge');
});

test('the ES modules export what the classic script adds to window.tanwick', async () => {
  const modules = await import('./src/index.js');
  const page = loadPage();
  const bridgeOnly = ['define', 'require', 'exec', 'fireDocumentEvent', 'fireWindowEvent', 'plugins'];
  const added = Object.keys(page.window.tanwick).filter((key) => !bridgeOnly.includes(key));
  assert.deepEqual(added.sort(), Object.keys(modules).sort());
});
