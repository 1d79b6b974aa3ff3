'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage } = require('./fake_page.js');

function listen(target, name) {
  const events = [];
  target.addEventListener(name, (event) => events.push(event));
  return events;
}

test('document events are dispatched on a later turn, or at once when asked not to detach', () => {
  const page = loadPage();
  const names = ['resign', 'pause', 'resume', 'active'];
  const seen = [];
  for (const name of names) page.document.addEventListener(name, (event) => seen.push(event.type));

  page.evalJs("tanwick.fireDocumentEvent('resign');");
  page.evalJs("tanwick.fireDocumentEvent('pause', null, true);");
  assert.deepEqual(seen, ['pause'], 'only the undetached event ran inside its statement');

  page.evalJs("tanwick.fireDocumentEvent('resume');");
  page.evalJs("tanwick.fireDocumentEvent('active');");
  page.runTimers();
  assert.deepEqual(seen, ['pause', 'resign', 'resume', 'active']);
});

test('event data becomes members of the event without replacing its own', () => {
  const page = loadPage();
  const events = listen(page.document, 'custom');

  page.window.tanwick.fireDocumentEvent('custom', { detailText: 'hi', count: 2, type: 'spoofed' }, true);

  assert.equal(events.length, 1);
  assert.equal(events[0].type, 'custom');
  assert.equal(events[0].detailText, 'hi');
  assert.equal(events[0].count, 2);
});

test('the keyboard statements set the flag and raise the window events with the height', () => {
  const page = loadPage();
  const seen = [];
  for (const name of ['native.keyboardshow', 'native.showkeyboard', 'native.keyboardhide', 'native.hidekeyboard']) {
    page.window.addEventListener(name, (event) => seen.push([event.type, event.keyboardHeight]));
  }
  assert.equal(page.window.tanwick.plugins.Keyboard.isVisible, false);

  page.evalJs("tanwick.plugins.Keyboard.isVisible = true; tanwick.fireWindowEvent('native.keyboardshow', { 'keyboardHeight': 291 }); ");
  page.evalJs("tanwick.fireWindowEvent('native.showkeyboard', { 'keyboardHeight': 291 }); ");
  assert.equal(page.window.tanwick.plugins.Keyboard.isVisible, true);
  page.runTimers();

  page.evalJs("tanwick.plugins.Keyboard.isVisible = false; tanwick.fireWindowEvent('native.keyboardhide'); ");
  page.evalJs("tanwick.fireWindowEvent('native.hidekeyboard'); ");
  assert.equal(page.window.tanwick.plugins.Keyboard.isVisible, false);
  page.runTimers();

  assert.deepEqual(seen, [
    ['native.keyboardshow', 291],
    ['native.showkeyboard', 291],
    ['native.keyboardhide', undefined],
    ['native.hidekeyboard', undefined],
  ]);
});

test('deviceready waits for the parsed document and comes after the page\'s own DOMContentLoaded handlers', () => {
  const page = loadPage({ readyState: 'loading' });
  const order = [];
  page.document.addEventListener('deviceready', () => order.push('deviceready'));
  page.document.addEventListener('DOMContentLoaded', () => order.push('page DOMContentLoaded'));
  page.runTimers();
  assert.deepEqual(order, []);

  page.document.finishParsing();
  assert.deepEqual(order, ['page DOMContentLoaded']);
  page.runTimers();
  assert.deepEqual(order, ['page DOMContentLoaded', 'deviceready']);
});

test('without a message handler deviceready waits until the native side is reachable', () => {
  const reachers = [
    ['nativeEvalAndFetch', (page) => page.evalJs("tanwick.fireDocumentEvent('active');")],
    ['nativeCallback', (page) => page.nativeCallback('Svc1', 1, 'null', false)],
    ['nativeFetchMessages', (page) => page.evaluate("tanwick.require('tanwick/exec').nativeFetchMessages()")],
    ['handler installed, then a call', (page) => {
      page.installMessageHandler();
      page.window.tanwick.exec(null, null, 'Console', 'logLevel', ['LOG', 'x']);
    }],
  ];
  for (const [name, reach] of reachers) {
    const page = loadPage({ messageHandler: false });
    const ready = listen(page.document, 'deviceready');
    page.document.finishParsing();
    page.runTimers();
    assert.equal(ready.length, 0, `${name}: not before the native side is reachable`);

    reach(page);
    page.runTimers();
    assert.equal(ready.length, 1, name);
  }
});

test('a bridge loaded after the document was parsed still raises deviceready, once', () => {
  for (const readyState of ['interactive', 'complete']) {
    const page = loadPage({ readyState });
    const ready = listen(page.document, 'deviceready');
    page.runTimers();
    page.nativeCallback('x', 1, 'null', false);
    page.window.tanwick.exec(null, null, 'Svc', 'act', []);
    page.runTimers();
    assert.equal(ready.length, 1, readyState);
  }
});

test('deviceready is sticky: listeners added later are called on a later turn', () => {
  const page = loadPage();
  page.document.finishParsing();
  page.runTimers();

  const calls = [];
  page.document.addEventListener('deviceready', (event) => calls.push(['function', event.type]));
  page.document.addEventListener('deviceready', { handleEvent: (event) => calls.push(['object', event.type]) });
  assert.deepEqual(calls, [], 'not inside addEventListener');
  page.runTimers();
  assert.deepEqual(calls, [['function', 'deviceready'], ['object', 'deviceready']]);

  page.runTimers();
  assert.equal(calls.length, 2, 'each late listener is called once');
});

test('other document events are not sticky', () => {
  const page = loadPage();
  page.window.tanwick.fireDocumentEvent('resume', null, true);
  const late = listen(page.document, 'resume');
  page.runTimers();
  assert.equal(late.length, 0);
});

test('a late deviceready listener that throws is reported and the others still run', () => {
  const page = loadPage();
  page.document.finishParsing();
  page.runTimers();

  let laterRan = false;
  page.document.addEventListener('deviceready', () => { throw new Error('listener bug'); });
  page.document.addEventListener('deviceready', () => { laterRan = true; });
  page.runTimers();

  assert.equal(page.reportedErrors.length, 1);
  assert.equal(page.reportedErrors[0].message, 'listener bug');
  assert.equal(laterRan, true);
});

test('an opened URL reaches handleOpenURL whether it arrives before or after deviceready', () => {
  const openStatement = (url) => "document.addEventListener('deviceready',function(){if (typeof handleOpenURL === 'function') " +
                                 `{ handleOpenURL("${url}");}});`;
  const page = loadPage();
  const opened = [];
  page.window.handleOpenURL = (url) => opened.push(url);

  page.evalJs(openStatement('demo://early'));
  page.runTimers();
  assert.deepEqual(opened, [], 'held until the page is ready');

  page.document.finishParsing();
  page.runTimers();
  assert.deepEqual(opened, ['demo://early']);

  page.evalJs(openStatement('demo://late?x=1'));
  page.runTimers();
  assert.deepEqual(opened, ['demo://early', 'demo://late?x=1']);
});
