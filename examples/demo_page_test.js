'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { loadPage } = require('../js/fake_page.js');

const WWW = path.join(__dirname, 'demo', 'www');
const PANEL_SCRIPTS = ['lifecycle.js', 'console.js'].map((file) => path.join(WWW, 'js', 'panels', file));

function loadDemo({ panels = PANEL_SCRIPTS } = {}) {
  return loadPage({
    scripts: [path.join(WWW, 'js', 'app.js'), ...panels],
    elementIds: ['status', 'summary', 'panels'],
  });
}

// Lets the page's promise handlers and timers run until nothing is left to do.
async function settle(page) {
  for (let round = 0; round < 10; round++) {
    await new Promise((resolve) => setImmediate(resolve));
    page.runTimers();
  }
}

function panelLines(page, title) {
  const section = page.document.getElementById('panels').children
    .find((candidate) => candidate.children[0].textContent === title);
  assert.ok(section, `a panel titled ${title}`);
  // A line cut to fit its panel is read whole from its tooltip.
  return { section, lines: section.children[1].children.map((item) => [item.className, item.title || item.textContent]) };
}

// The first command posted to `service`, the service directory aside.
function commandTo(page, service, index = 0) {
  return page.posted.filter((command) => command[1] === service)[index];
}

function status(page) {
  return page.document.getElementById('status').textContent;
}

test('the page is ready only when every call, chained ones included, has answered', async () => {
  const page = loadDemo({ panels: [] });
  // The panel does not return its chain: the page must still wait for the second call.
  page.evaluate(`demo.panel('Chain', function (panel) {
    panel.call('first', tanwick.call('Svc', 'first', [])).then(function (value) {
      panel.call('second', tanwick.call('Svc', 'second', [value]));
    });
  });`);
  page.document.finishParsing();
  await settle(page);

  assert.deepEqual(page.posted.filter((command) => command[1] === 'Svc').map((command) => command[2]), ['first']);
  page.nativeCallback(commandTo(page, 'Svc')[0], 1, '"one"', false);
  await settle(page);
  assert.notEqual(status(page), 'ready', 'the chained call is still out');
  assert.deepEqual(commandTo(page, 'Svc', 1).slice(2), ['second', ['one']]);

  page.nativeCallback(commandTo(page, 'Svc', 1)[0], 1, '{"TWKType":"ArrayBuffer","data":"AQID"}', false);
  await settle(page);
  assert.equal(status(page), 'ready');
  assert.equal(page.document.title, 'ready');
  assert.equal(page.document.getElementById('summary').textContent, '2 calls, 0 failures');
  const { lines } = panelLines(page, 'Chain');
  assert.deepEqual(lines.filter(([kind]) => kind === 'result').map(([, text]) => text),
                   ['\u2713 first: "one"', '\u2713 second: "ArrayBuffer(3 bytes)"']);
});

test('failures are shown in their panel and still let the page become ready', async () => {
  const page = loadDemo({ panels: [] });
  page.evaluate(`demo.panel('Failing call', function (panel) {
                   return panel.call('files.readText("nope.txt")', tanwick.files.readText('nope.txt'));
                 });
                 demo.panel('Broken panel', function () { throw new Error('panel bug'); });`);
  page.document.finishParsing();
  await settle(page);
  page.nativeCallback(commandTo(page, 'File')[0], 6, '1', false);
  await settle(page);

  assert.equal(status(page), 'ready');
  assert.equal(page.document.getElementById('summary').textContent, '1 call, 2 failures');
  const failing = panelLines(page, 'Failing call');
  assert.ok(failing.section.classList.contains('failed'));
  const missing = 'files.readText("nope.txt"): NOT_FOUND_ERR: files.readAsText twkfile://localhost/documents/nope.txt: ' +
                  'the file or folder does not exist';
  assert.deepEqual(failing.lines.filter(([kind]) => kind === 'failure'), [['failure', '\u2717 ' + missing]]);
  const broken = panelLines(page, 'Broken panel');
  assert.deepEqual(broken.lines, [['failure', '\u2717 Error: panel bug']]);
  // Each failure is in the system log too, once.
  assert.deepEqual(page.posted.filter((command) => command[1] === 'Console').map((command) => command[3]).sort(), [
    ['ERROR', 'Tanwick Demo: Broken panel failed: Error: panel bug'],
    ['ERROR', 'Tanwick Demo: Failing call failed: ' + missing],
  ]);
});

test('the console and life-cycle panels send their lines and show events and opened URLs', async () => {
  const page = loadDemo();
  page.evalJs("document.addEventListener('deviceready',function(){if (typeof handleOpenURL === 'function') " +
              '{ handleOpenURL("tanwickdemo://early");}});');
  page.document.finishParsing();
  await settle(page);

  assert.equal(status(page), 'ready');
  assert.deepEqual(page.posted, [
    ['INVALID', 'Console', 'logLevel', ['LOG', 'Tanwick Demo: hello from the page']],
    ['INVALID', 'Console', 'logLevel', ['WARN', 'Tanwick Demo: a warning from the page']],
  ]);

  page.evalJs("tanwick.fireDocumentEvent('pause', null, true);");
  page.evalJs("tanwick.fireDocumentEvent('resume');");
  page.runTimers();
  const events = panelLines(page, 'Life cycle').lines.filter(([kind]) => kind === 'event').map(([, text]) => text);
  assert.deepEqual(events, ['\u26a1 deviceready', '\u26a1 opened URL tanwickdemo://early', '\u26a1 pause', '\u26a1 resume']);
});

test('a picture is shown in its panel, the page waits until it is decoded, and one that cannot be shown fails', async () => {
  const page = loadDemo({ panels: [] });
  page.evaluate(`demo.panel('Pictures', function (panel) {
    return panel.picture('twkfile://localhost/persistent/a.png').then(function (size) {
      panel.note('size ' + size);
      return panel.picture('twkfile://localhost/persistent/missing.png');
    });
  });`);
  page.document.finishParsing();
  await settle(page);

  const pictures = () => panelLines(page, 'Pictures').section.children[1].children
    .filter((item) => item.className === 'picture').map((item) => item.children[0]);
  assert.deepEqual(pictures().map((image) => image.src), ['twkfile://localhost/persistent/a.png']);
  assert.notEqual(status(page), 'ready', 'the picture is not decoded yet');

  Object.assign(pictures()[0], { naturalWidth: 160, naturalHeight: 90 }).onload();
  await settle(page);
  assert.equal(pictures().length, 2);
  assert.notEqual(status(page), 'ready');
  pictures()[1].onerror();
  await settle(page);

  assert.equal(status(page), 'ready');
  const { section, lines } = panelLines(page, 'Pictures');
  assert.ok(section.classList.contains('failed'));
  assert.deepEqual(lines, [
    ['call', '\u2192 picture twkfile://localhost/persistent/a.png'],
    ['picture', ''],
    ['result', '\u2713 picture shown, 160x90'],
    ['note', 'size 160x90'],
    ['call', '\u2192 picture twkfile://localhost/persistent/missing.png'],
    ['picture', ''],
    ['failure', '\u2717 picture not shown: twkfile://localhost/persistent/missing.png'],
  ]);
  // Shown once, not again as the panel's own failure.
  assert.equal(page.document.getElementById('summary').textContent, '0 calls, 1 failure');
});

test('long answers are cut in their panel, with the whole text as the tooltip', async () => {
  const page = loadDemo({ panels: [] });
  page.evaluate(`demo.panel('Long', function (panel) { return panel.call('storage.keys()', tanwick.storage.keys()); });`);
  page.document.finishParsing();
  await settle(page);
  const names = Array.from({ length: 40 }, (_, i) => 'key' + i);
  page.nativeCallback(commandTo(page, 'NativeStorage')[0], 1, JSON.stringify(names), false);
  await settle(page);

  const item = panelLines(page, 'Long').section.children[1].children[1];
  const whole = '\u2713 storage.keys(): ' + JSON.stringify(names);
  assert.equal(item.title, whole);
  assert.equal(item.textContent, whole.slice(0, 119) + '\u2026');
});
