'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage } = require('./fake_page.js');

test('a module is built on its first require, once, from exports, module.exports or the returned value', () => {
  const page = loadPage();
  const { tanwick } = page.window;
  let builds = 0;
  tanwick.define('demo/exports', (require, exports) => { builds++; exports.answer = 42; });
  tanwick.define('demo/module', (require, exports, module) => { module.exports = function greet() { return 'hi'; }; });
  tanwick.define('demo/returned', () => ({ returned: true }));
  assert.equal(builds, 0, 'defining builds nothing');

  assert.equal(tanwick.require('demo/exports').answer, 42);
  assert.strictEqual(tanwick.require('demo/exports'), tanwick.require('demo/exports'));
  assert.equal(builds, 1);
  assert.equal(tanwick.require('demo/module')(), 'hi');
  assert.equal(tanwick.require('demo/returned').returned, true);
});

test('the bridge module is the exec function', () => {
  const page = loadPage();
  const exec = page.evaluate("tanwick.require('tanwick/exec')");
  assert.strictEqual(exec, page.window.tanwick.exec);
  for (const name of ['nativeCallback', 'nativeEvalAndFetch', 'nativeFetchMessages', 'promise']) {
    assert.equal(typeof exec[name], 'function', name);
  }
});

test('modules in a require cycle see each other\'s exports built so far', () => {
  const page = loadPage();
  const { tanwick } = page.window;
  tanwick.define('a', (require, exports) => {
    exports.early = 'a-early';
    exports.fromB = require('b').value;
    exports.late = 'a-late';
  });
  tanwick.define('b', (require, exports) => {
    const a = require('a');
    exports.value = 'b saw ' + a.early + ' and ' + a.late;
  });

  assert.equal(tanwick.require('a').fromB, 'b saw a-early and undefined');
  assert.equal(tanwick.require('a').late, 'a-late');
});

test('registry misuse is refused', () => {
  const page = loadPage();
  const { tanwick } = page.window;
  tanwick.define('taken', () => ({}));

  assert.throws(() => tanwick.define('taken', () => ({})), /already defined/);
  assert.throws(() => tanwick.define('tanwick/exec', () => ({})), /already defined/);
  assert.throws(() => tanwick.define('', () => ({})), { name: 'TypeError' });
  assert.throws(() => tanwick.define('no-factory', {}), { name: 'TypeError' });
  assert.throws(() => tanwick.require('missing'), /module missing is not defined/);
});

test('a factory that throws leaves no half-built module behind', () => {
  const page = loadPage();
  const { tanwick } = page.window;
  let attempts = 0;
  tanwick.define('flaky', () => {
    attempts++;
    if (attempts === 1) throw new Error('first build fails');
    return { built: attempts };
  });

  assert.throws(() => tanwick.require('flaky'), /first build fails/);
  assert.equal(tanwick.require('flaky').built, 2);
});

test('a plug-in page script can register the module a native statement calls', () => {
  const page = loadPage();
  const statuses = [];
  page.window.tanwick.define('tanwick-plugin-media.Media', (require, exports) => {
    exports.onStatus = (id, type, value) => statuses.push([id, type, value]);
  });

  page.evalJs("tanwick.require('tanwick-plugin-media.Media').onStatus(\"a\",2,12.5);");
  assert.deepEqual(statuses, [['a', 2, 12.5]]);
});

test('notification events and launch details have somewhere to land before the notification script loads', () => {
  const page = loadPage();
  const local = page.window.tanwick.plugins.notification.local;
  assert.equal(local.launchDetails, null);

  page.evalJs("tanwick.plugins.notification.local.core.fireEvent('add', {\"id\":1},{\"event\":\"add\",\"foreground\":true,\"queued\":0,\"notification\":1})");
  page.evalJs("tanwick.plugins.notification.local.core.fireEvent('clearall', {\"event\":\"clearall\",\"foreground\":false,\"queued\":1})");
  page.evalJs("tanwick.plugins.notification.local.launchDetails = {id:7, action:'click'}");

  assert.deepEqual(page.plain(local.core.heldEvents), [
    ['add', { id: 1 }, { event: 'add', foreground: true, queued: 0, notification: 1 }],
    ['clearall', { event: 'clearall', foreground: false, queued: 1 }],
  ]);
  assert.deepEqual(page.plain(local.launchDetails), { id: 7, action: 'click' });
});

test('including the script a second time keeps the first bridge and its callbacks', () => {
  const page = loadPage();
  const first = page.window.tanwick;
  let answer = null;
  first.exec((value) => { answer = value; }, null, 'Svc', 'act', []);
  const callbackId = page.posted[0][0];

  page.loadBridge();

  assert.strictEqual(page.window.tanwick, first);
  page.nativeCallback(callbackId, 1, '"still here"', false);
  assert.equal(answer, 'still here');
});
