'use strict';

// Calls the native side would never answer are refused: once the program's directory of
// services is known, at once and before anything is posted; before it is known, as soon
// as it arrives.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadApiPage, directoryAnswer, settle } = require('./page_api_support.js');

const REFUSALS = [
  {
    name: 'a service config.xml does not map',
    services: ['Console', 'NativeStorage'],
    run: (t) => t.files.readText('a.txt'),
    error: { name: 'SERVICE_NOT_MAPPED', service: 'File', action: 'readAsText' },
    words: /The service File is not in config.xml, so File.readAsText would never be answered: add <feature name="File"><param name="ios-package" value="TWKFile" \/><\/feature> to config.xml/,
  },
  {
    name: 'an action that never answers, of a service not mapped',
    services: ['Console'],
    run: (t) => t.statusBar.hide(),
    error: { name: 'SERVICE_NOT_MAPPED', service: 'StatusBar', action: 'hide' },
    words: /add <feature name="StatusBar"><param name="ios-package" value="TWKStatusBar" \/><\/feature>/,
  },
  {
    name: 'a service mapped to a class the program does not have',
    directory: { services: { file: { className: 'TWKFiles', actions: null } } },
    run: (t) => t.files.list(),
    error: { name: 'SERVICE_NOT_AVAILABLE', service: 'File', action: 'readEntries' },
    words: /maps the service File to the class TWKFiles, which this program does not have/,
  },
  {
    name: 'an action the plug-in does not have',
    directory: { services: { nativestorage: { className: 'NativeStorage', actions: ['getInt'] } } },
    run: (t) => t.storage.keys(),
    error: { name: 'UNKNOWN_ACTION', service: 'NativeStorage', action: 'keys' },
    words: /The plug-in NativeStorage of the service NativeStorage has no action keys, so the call would never be answered \(its actions: getInt\)/,
  },
];

async function directoryFor(refusal) {
  return refusal.directory || directoryAnswer(refusal.services);
}

test('once the directory is known, an unanswerable call is refused at once and nothing is posted', async () => {
  for (const refusal of REFUSALS) {
    const helper = await loadApiPage({ known: false });
    helper.api.nativeServices();
    await helper.answer('TanwickServices', 'services', 1, await directoryFor(refusal));
    const before = helper.page.posted.length;

    const error = await refusal.run(helper.api).then(() => null, (caught) => caught);

    assert.ok(error instanceof helper.api.TanwickError, refusal.name);
    assert.deepEqual({ name: error.name, service: error.service, action: error.action }, refusal.error, refusal.name);
    assert.match(error.message, refusal.words, refusal.name);
    await helper.page.endTurn();
    assert.equal(helper.page.posted.length, before, `${refusal.name}: nothing posted`);
  }
});

test('before the directory is known, calls go out at once and the unanswerable ones are refused when it arrives', async () => {
  for (const refusal of REFUSALS) {
    const helper = await loadApiPage({ known: false });
    let settled = null;
    refusal.run(helper.api).then(() => { settled = 'resolved'; }, (error) => { settled = error; });
    await helper.page.endTurn();
    const posted = helper.page.posted.map((command) => `${command[1]}.${command[2]}`);
    assert.ok(posted.includes('TanwickServices.services'), refusal.name);
    assert.ok(posted.includes(`${refusal.error.service}.${refusal.error.action}`), `${refusal.name}: sent without waiting`);
    await settle();
    assert.equal(settled, null, `${refusal.name}: still waiting for the directory`);

    await helper.answer('TanwickServices', 'services', 1, await directoryFor(refusal));

    assert.ok(settled instanceof helper.api.TanwickError, refusal.name);
    assert.equal(settled.name, refusal.error.name, refusal.name);
  }
});

test('the directory is asked once, and answerable calls are untouched by it', async () => {
  const helper = await loadApiPage({ known: false });
  const first = helper.api.storage.getInt('a');
  const second = helper.api.storage.getInt('b');
  const sent = helper.api.statusBar.hide();
  await helper.page.endTurn();
  assert.equal(helper.page.posted.filter((command) => command[1] === 'TanwickServices').length, 1);

  await helper.answer('NativeStorage', 'getInt', 1, 7);
  assert.equal(await first, 7, 'an answer before the directory settles the call');
  const waiting = helper.window.tanwick.plugins.pageApi.directory.waiting;
  // The other getInt, the status bar's event callback and its hide are still waiting.
  assert.equal(waiting.size, 3, 'an answered call is no longer waiting for the directory');
  await helper.answerDirectory();
  await helper.answer('NativeStorage', 'getInt', 1, 8);
  assert.equal(await second, 8);
  assert.equal(await sent, undefined, 'an action without an answer resolves once it is known to exist');

  helper.api.storage.getInt('c');
  await helper.page.endTurn();
  assert.equal(helper.page.posted.filter((command) => command[1] === 'TanwickServices').length, 1);
});

test('two copies of the library in one page share the directory and the event channels', async () => {
  const helper = await loadApiPage();
  // A second copy, as a bundle would bring it beside tanwick.js, with the API part only.
  const source = require('node:fs').readFileSync(require('node:path').join(__dirname, 'tanwick.js'), 'utf8');
  const part = source.slice(source.indexOf('// ---- The page API'));
  const api = helper.api;
  helper.page.evaluate('tanwick = Object.assign({}, tanwick); delete tanwick.files;');
  helper.page.evaluate(part);
  const second = helper.page.evaluate('tanwick');
  assert.notEqual(second.files, api.files, 'a second copy');

  const events = [];
  api.notifications.on('click', (event) => events.push(['first', event.type]));
  second.notifications.on('click', (event) => events.push(['second', event.type]));
  await helper.evalJs("tanwick.plugins.notification.local.core.fireEvent('click', {\"id\":1}, {\"event\":\"click\"})");
  assert.deepEqual(events, [['first', 'click'], ['second', 'click']]);

  second.storage.getInt('n');
  await helper.page.endTurn();
  assert.equal(helper.page.posted.filter((command) => command[1] === 'TanwickServices').length, 0, 'the directory is known to both');
});

test('a subscription to notifications the program will not answer reports why, once', async () => {
  for (const known of [true, false]) {
    const helper = await loadApiPage({ services: ['Console'], known });
    helper.api.notifications.on('click', () => {});
    helper.api.notifications.on('clear', () => {});
    if (!known) await helper.answerDirectory(['Console']);
    await settle();
    const reported = helper.page.reportedErrors.map((error) => [error.name, error.service]);
    assert.deepEqual(reported, [['SERVICE_NOT_MAPPED', 'LocalNotification']], `directory known first: ${known}`);
    assert.match(helper.page.reportedErrors[0].message, /add <feature name="LocalNotification">/);
  }
});
