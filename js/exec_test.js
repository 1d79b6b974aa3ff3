'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, bytesOf } = require('./fake_page.js');

const ALLOWED_ID = /^[A-Za-z0-9._-]{1,100}$/;

function recorder() {
  const calls = [];
  return {
    calls,
    success: (...args) => calls.push(['success', ...args]),
    fail: (...args) => calls.push(['fail', ...args]),
  };
}

test('a call is posted as one command [callbackId, service, action, args]', () => {
  const page = loadPage();
  page.window.tanwick.exec(() => {}, () => {}, 'NativeStorage', 'putString', ['key', 'value']);

  assert.equal(page.posted.length, 1);
  const [callbackId, service, action, args] = page.posted[0];
  assert.equal(page.posted[0].length, 4);
  assert.equal(service, 'NativeStorage');
  assert.equal(action, 'putString');
  assert.deepEqual(args, ['key', 'value']);
  assert.match(callbackId, ALLOWED_ID);
  assert.ok(callbackId.startsWith('NativeStorage'));
});

test('the first call of a turn is posted at once, the later ones of the turn as one batch when it ends', async () => {
  const page = loadPage();
  const { exec } = page.window.tanwick;
  exec(null, null, 'Svc', 'one', [1]);
  exec(null, null, 'Svc', 'two', [2]);
  exec(null, null, 'Svc', 'three', [3]);
  assert.deepEqual(page.messages, [['INVALID', 'Svc', 'one', [1]]]);

  await page.endTurn();
  assert.deepEqual(page.messages[1], [['INVALID', 'Svc', 'two', [2]], ['INVALID', 'Svc', 'three', [3]]]);

  exec(null, null, 'Svc', 'four', [4]);
  exec(null, null, 'Svc', 'five', [5]);
  await page.endTurn();
  assert.deepEqual(page.messages.slice(2), [['INVALID', 'Svc', 'four', [4]], ['INVALID', 'Svc', 'five', [5]]],
                   'a batch of one is posted as the command itself');
  assert.deepEqual(page.posted.map((command) => command[2]), ['one', 'two', 'three', 'four', 'five']);
});

test('a call held for the batch keeps its arguments as they were at the call', async () => {
  const page = loadPage();
  const { exec } = page.window.tanwick;
  exec(null, null, 'Svc', 'first', []);
  const args = ['at the call'];
  const options = { mode: 'at the call' };
  exec(null, null, 'Svc', 'held', [args, options, new Uint8Array([1, 2])]);
  args.push('added later');
  options.mode = 'changed later';
  await page.endTurn();

  assert.deepEqual(page.posted[1][3], [['at the call'], { mode: 'at the call' }, { TWKType: 'ArrayBuffer', data: 'AQI=' }]);
});

test('a long call goes at once, after the calls held before it; a batch goes once it passes a mebibyte', async () => {
  const page = loadPage();
  const { exec } = page.window.tanwick;
  exec(null, null, 'Svc', 'first', []);
  exec(null, null, 'Svc', 'held', []);
  exec(null, null, 'Svc', 'long', ['x'.repeat(70000)]);
  assert.deepEqual(page.posted.map((command) => command[2]), ['first', 'held', 'long'], 'posted before the turn ends');

  const piece = 'y'.repeat(60000);
  for (let i = 0; i < 40; i++) exec(null, null, 'Svc', 'piece' + i, [piece]);
  await page.endTurn();
  assert.deepEqual(page.posted.slice(3).map((command) => command[2]), Array.from({ length: 40 }, (_, i) => 'piece' + i));
  const batches = page.messages.slice(3);
  assert.ok(batches.length >= 2, 'the pieces did not all wait for the end of the turn');
  for (const batch of batches) assert.ok(JSON.stringify(batch).length <= 1024 * 1024 + 70000);
});

test('callback identifiers are distinct, use only allowed characters and stay within 100 characters', async () => {
  const page = loadPage();
  const exec = page.window.tanwick.exec;
  const services = ['File', 'File', 'my plugin/with "odd" chars', 'x'.repeat(150), 'Dotted.name-ok_1'];
  for (const service of services) exec(() => {}, null, service, 'act', []);
  await page.endTurn();

  const ids = page.posted.map((command) => command[0]);
  assert.equal(new Set(ids).size, ids.length);
  for (const id of ids) assert.match(id, ALLOWED_ID);
  assert.ok(ids[4].startsWith('Dotted.name-ok_1'));
  assert.ok(ids[2].startsWith('my_plugin_with__odd__chars'));
});

test('a call without callbacks asks for no answer, and missing arguments are an empty array', async () => {
  const page = loadPage();
  page.window.tanwick.exec(null, null, 'Console', 'logLevel', ['LOG', 'hello']);
  page.window.tanwick.exec(undefined, undefined, 'LaunchScreen', 'hide');
  await page.endTurn();

  assert.deepEqual(page.posted, [
    ['INVALID', 'Console', 'logLevel', ['LOG', 'hello']],
    ['INVALID', 'LaunchScreen', 'hide', []],
  ]);
});

test('calls that cannot be expressed are refused before anything is posted', () => {
  const page = loadPage();
  const exec = page.window.tanwick.exec;
  const typeError = { name: 'TypeError' };
  assert.throws(() => exec(null, null, 'File', 'read', 'not an array'), typeError);
  assert.throws(() => exec(null, null, '', 'read', []), typeError);
  assert.throws(() => exec(null, null, 'File', undefined, []), typeError);
  assert.deepEqual(page.posted, []);
});

test('top-level byte buffers travel as base64 byte-buffer dictionaries', async () => {
  const page = loadPage();
  const backing = new Uint8Array([9, 1, 2, 3, 9]).buffer;
  const cases = [
    { name: 'ArrayBuffer', value: new Uint8Array([1, 2, 3]).buffer, data: 'AQID' },
    { name: 'Uint8Array', value: new Uint8Array([255, 0]), data: '/wA=' },
    { name: 'view into a larger buffer', value: new Uint8Array(backing, 1, 3), data: 'AQID' },
    { name: 'DataView', value: new DataView(backing, 1, 1), data: 'AQ==' },
    { name: 'Uint16Array sends its bytes', value: new Uint16Array([0x0201]), data: Buffer.from([1, 2]).toString('base64') },
    { name: 'empty ArrayBuffer', value: new ArrayBuffer(0), data: '' },
    { name: 'empty typed array', value: new Float32Array(0), data: '' },
  ];
  for (const { value } of cases) page.window.tanwick.exec(null, null, 'File', 'write', [value]);
  await page.endTurn();

  cases.forEach(({ name, data }, i) => {
    assert.deepEqual(page.posted[i][3], [{ TWKType: 'ArrayBuffer', data }], name);
  });
});

test('byte buffers made inside the page and long ones encode like standard base64', () => {
  const page = loadPage();
  const lengths = [1, 2, 3, 4, 5, 6, 7, 255, 256, 70001];
  for (const length of lengths) {
    page.evaluate(`var bytes = new Uint8Array(${length});
                   for (var i = 0; i < bytes.length; i++) bytes[i] = (i * 7919 + 13) & 255;
                   tanwick.exec(null, null, 'File', 'write', [bytes.buffer]);`);
  }
  lengths.forEach((length, i) => {
    const expected = Buffer.alloc(length);
    for (let j = 0; j < length; j++) expected[j] = (j * 7919 + 13) & 255;
    assert.equal(page.posted[i][3][0].data, expected.toString('base64'), `length ${length}`);
  });
});

test('only top-level byte buffers are converted', () => {
  const page = loadPage();
  const nested = { payload: new Uint8Array([1]) };
  page.window.tanwick.exec(null, null, 'File', 'write', ['text', 5, null, [new Uint8Array([2])], nested]);

  const args = page.posted[0][3];
  assert.deepEqual(args.slice(0, 3), ['text', 5, null]);
  assert.ok(args[3][0] instanceof Uint8Array, 'a buffer inside an array is left to the web view');
  assert.ok(args[4].payload instanceof Uint8Array, 'a buffer inside an object is left to the web view');
});

test('status 1 reaches success, error statuses reach fail, and the callback is then forgotten', async () => {
  const page = loadPage();
  const cases = [
    { status: 1, message: '"ok"', expected: ['success', 'ok'] },
    { status: 9, message: '"Error text"', expected: ['fail', 'Error text'] },
    { status: 6, message: '{"code":1}', expected: ['fail', { code: 1 }] },
    { status: 5, message: '5', expected: ['fail', 5] },
    { status: 1, message: 'null', expected: ['success', null] },
    { status: 1, message: '[1,"two",{"three":3}]', expected: ['success', [1, 'two', { three: 3 }]] },
  ];
  for (const { status, message, expected } of cases) {
    const r = recorder();
    page.window.tanwick.exec(r.success, r.fail, 'Svc', 'act', []);
    await page.endTurn();
    const id = page.lastPosted()[0];

    page.nativeCallback(id, status, message, false);
    page.nativeCallback(id, status, message, false);

    assert.deepEqual(page.plain(r.calls), [expected], `status ${status} with ${message}`);
  }
});

test('keepCallback keeps the callback for further answers until an answer without it', () => {
  const page = loadPage();
  const r = recorder();
  page.window.tanwick.exec(r.success, r.fail, 'StatusBar', '_ready', []);
  const id = page.posted[0][0];

  page.nativeCallback(id, 1, '{"type":"tap"}', true);
  page.nativeCallback(id, 9, '"hiccup"', true);
  page.nativeCallback(id, 1, '"last"', false);
  page.nativeCallback(id, 1, '"too late"', false);

  assert.deepEqual(page.plain(r.calls), [
    ['success', { type: 'tap' }],
    ['fail', 'hiccup'],
    ['success', 'last'],
  ]);
});

test('status 0 calls nothing; it keeps the callback only when keepCallback is set', async () => {
  const page = loadPage();
  const r = recorder();
  page.window.tanwick.exec(r.success, r.fail, 'File', 'getFile', []);
  const kept = page.posted[0][0];
  page.window.tanwick.exec(r.success, r.fail, 'File', 'getFile', []);
  await page.endTurn();
  const ended = page.posted[1][0];

  page.nativeCallback(kept, 0, 'null', true);
  page.nativeCallback(ended, 0, 'null', false);
  page.nativeCallback(kept, 1, '"kept"', false);
  page.nativeCallback(ended, 1, '"ended"', false);

  assert.deepEqual(page.plain(r.calls), [['success', 'kept']]);
});

test('byte-buffer answers arrive as ArrayBuffers', async () => {
  const page = loadPage();
  const received = [];
  const cases = [
    { data: 'AQID', bytes: [1, 2, 3] },
    { data: '', bytes: [] },
    { data: '/w==', bytes: [255] },
    { data: Buffer.from('hello world!').toString('base64'), bytes: [...Buffer.from('hello world!')] },
  ];
  for (const { data } of cases) {
    page.window.tanwick.exec((value) => received.push(value), null, 'File', 'readAsArrayBuffer', []);
    await page.endTurn();
    page.nativeCallback(page.lastPosted()[0], 1, JSON.stringify({ TWKType: 'ArrayBuffer', data }), false);
  }
  cases.forEach(({ data, bytes }, i) => assert.deepEqual(bytesOf(received[i]), bytes, `data "${data}"`));
});

test('a byte-buffer answer given as an ArrayBuffer reaches the callback as it is', async () => {
  const page = loadPage();
  // What the native side looks for before it hands the bytes over as they are; any other
  // page half gets their Base64 dictionary.
  assert.equal(page.window.tanwick.require('tanwick/exec').takesArrayBuffers, true);
  let received = null;
  page.window.tanwick.exec((value) => { received = value; }, null, 'File', 'readAsArrayBuffer', []);
  await page.endTurn();
  // As the native side calls the callback function, with the bytes as a value of the page.
  const buffer = page.evaluate('new Uint8Array([0, 1, 255]).buffer');
  page.window.tanwick.require('tanwick/exec').nativeCallback(page.lastPosted()[0], 1, buffer, 0, 0);
  assert.equal(received, buffer);
});

test('byte-buffer answers of every padding and of megabytes decode like standard base64', async () => {
  const page = loadPage();
  for (const length of [1, 2, 3, 4, 5, 6, 7, 255, 256, 3 * 1024 * 1024 + 1]) {
    const expected = Buffer.alloc(length);
    for (let j = 0; j < length; j++) expected[j] = (j * 7919 + 13) & 255;
    let received = null;
    page.window.tanwick.exec((value) => { received = value; }, null, 'File', 'readAsArrayBuffer', []);
    await page.endTurn();
    page.nativeCallback(page.lastPosted()[0], 1, JSON.stringify({ TWKType: 'ArrayBuffer', data: expected.toString('base64') }), false);
    assert.ok(Buffer.from(received).equals(expected), `length ${length}`);
  }
});

test('a byte-buffer answer that is not base64, or has no data, stays a dictionary', async () => {
  const page = loadPage();
  const received = [];
  const messages = [
    { TWKType: 'ArrayBuffer', data: 'not base64!' },
    { TWKType: 'ArrayBuffer', data: 'AQI' },
    { TWKType: 'ArrayBuffer', data: 'AQ==AQID' },
    { TWKType: 'ArrayBuffer', data: 'A===' },
    { TWKType: 'ArrayBuffer', data: 'AQI\u00e9' },
    { TWKType: 'ArrayBuffer', data: 7 },
    { TWKType: 'ArrayBuffer' },
  ];
  for (const message of messages) {
    page.window.tanwick.exec((value) => received.push(value), null, 'File', 'read', []);
    await page.endTurn();
    page.nativeCallback(page.lastPosted()[0], 1, JSON.stringify(message), false);
  }
  assert.deepEqual(page.plain(received), messages);
});

test('a multi-part answer calls the callback with its parts, byte buffers decoded', async () => {
  const page = loadPage();
  let args = null;
  page.window.tanwick.exec((...parts) => { args = parts; }, null, 'Media', 'record', []);
  const message = {
    TWKType: 'MultiPart',
    messages: ['text', { TWKType: 'ArrayBuffer', data: 'AQID' }, 7, { nested: { TWKType: 'ArrayBuffer', data: 'AA==' } }],
  };
  page.nativeCallback(page.posted[0][0], 1, JSON.stringify(message), false);

  assert.equal(args.length, 4);
  assert.equal(args[0], 'text');
  assert.deepEqual(bytesOf(args[1]), [1, 2, 3]);
  assert.equal(args[2], 7);
  assert.deepEqual(page.plain(args[3]), { nested: { TWKType: 'ArrayBuffer', data: 'AA==' } });

  let failArgs = null;
  page.window.tanwick.exec(null, (...parts) => { failArgs = parts; }, 'Media', 'record', []);
  await page.endTurn();
  page.nativeCallback(page.lastPosted()[0], 9, '{"TWKType":"MultiPart","messages":[]}', false);
  assert.deepEqual(failArgs, []);
});

test('answers for unknown identifiers are ignored', () => {
  const page = loadPage();
  const r = recorder();
  page.window.tanwick.exec(r.success, r.fail, 'Svc', 'act', []);

  assert.equal(page.nativeCallback('Svc0', 1, '"stray"', false), undefined);
  assert.equal(page.nativeCallback('INVALID', 1, '"stray"', false), undefined);
  assert.deepEqual(r.calls, []);
});

test('a callback that throws is reported and the bridge goes on', async () => {
  const page = loadPage();
  const r = recorder();
  page.window.tanwick.exec(() => { throw new Error('page bug'); }, null, 'Svc', 'act', []);
  const throwing = page.lastPosted()[0];
  page.window.tanwick.exec(r.success, r.fail, 'Svc', 'act', []);
  await page.endTurn();
  const working = page.lastPosted()[0];

  assert.doesNotThrow(() => page.nativeCallback(throwing, 1, '"x"', false));
  page.nativeCallback(working, 1, '"y"', false);

  assert.equal(page.reportedErrors.length, 1);
  assert.equal(page.reportedErrors[0].message, 'page bug');
  assert.deepEqual(r.calls, [['success', 'y']]);
  page.nativeCallback(throwing, 1, '"again"', false);
  assert.equal(page.reportedErrors.length, 1, 'the failed callback was still forgotten');
});

test('a call whose arguments cannot be posted throws and leaves no callback behind', () => {
  const page = loadPage();
  const r = recorder();
  assert.throws(() => page.window.tanwick.exec(r.success, r.fail, 'Svc', 'act', [() => {}]));
  assert.deepEqual(page.posted, []);
  page.window.tanwick.exec(r.success, r.fail, 'Svc', 'act', []);
  assert.equal(page.posted.length, 1, 'the next call still goes out');

  const refusedId = 'Svc' + (Number(page.posted[0][0].slice('Svc'.length)) - 1);
  page.nativeCallback(refusedId, 1, '"answer to a call never sent"', false);
  assert.deepEqual(r.calls, []);
});

test('the promise form resolves, rejects and settles on a final no-result', async () => {
  const page = loadPage();
  const { exec } = page.window.tanwick;
  const answer = (status, messageJson, keep) => page.nativeCallback(page.lastPosted()[0], status, messageJson, keep);

  const ok = exec.promise('Device', 'getDeviceInfo', []);
  assert.equal(page.posted[0][1], 'Device');
  answer(1, '{"model":"x"}', false);
  assert.deepEqual(page.plain(await ok), { model: 'x' });

  const failed = exec.promise('File', 'getFile', ['/nope']);
  answer(6, '{"code":1}', false);
  await assert.rejects(failed, (error) => { assert.deepEqual(page.plain(error), { code: 1 }); return true; });

  const parts = exec.promise('Media', 'record', []);
  answer(1, '{"TWKType":"MultiPart","messages":["a",{"TWKType":"ArrayBuffer","data":"AQ=="}]}', false);
  const [text, buffer] = await parts;
  assert.equal(text, 'a');
  assert.deepEqual(bytesOf(buffer), [1]);

  const bytes = exec.promise('File', 'readAsArrayBuffer', []);
  answer(1, '{"TWKType":"ArrayBuffer","data":"AQI="}', false);
  assert.deepEqual(bytesOf(await bytes), [1, 2]);

  const interim = exec.promise('Svc', 'slow', []);
  answer(0, 'null', true); // an interim no-result does not settle it
  answer(1, '"finally"', false);
  assert.equal(await interim, 'finally');

  const empty = exec.promise('File', 'remove', []);
  answer(0, 'null', false);
  assert.equal(await empty, undefined);
});

test('without a message handler commands wait, and nativeFetchMessages hands them over once', () => {
  const page = loadPage({ messageHandler: false });
  const { exec } = page.window.tanwick;
  const args = ['first'];
  exec(null, null, 'Console', 'logLevel', args);
  args.push('added after the call');
  exec(null, null, 'File', 'write', [new Uint8Array([1, 2, 3])]);

  const batch = page.evaluate("tanwick.require('tanwick/exec').nativeFetchMessages()");
  assert.equal(typeof batch, 'string');
  assert.deepEqual(JSON.parse(batch), [
    ['INVALID', 'Console', 'logLevel', ['first']],
    ['INVALID', 'File', 'write', [{ TWKType: 'ArrayBuffer', data: 'AQID' }]],
  ]);
  assert.equal(page.evaluate("tanwick.require('tanwick/exec').nativeFetchMessages()"), '');
});

test('waiting commands ride back with answers and evaluated statements', () => {
  const page = loadPage({ messageHandler: false });
  const { exec } = page.window.tanwick;
  exec((value) => exec(null, null, 'Svc', 'followUp', [value]), null, 'Svc', 'first', []);
  const [first] = JSON.parse(page.evaluate("tanwick.require('tanwick/exec').nativeFetchMessages()"));

  const answerBatch = page.nativeCallback(first[0], 1, '"done"', false);
  assert.deepEqual(JSON.parse(answerBatch), [['INVALID', 'Svc', 'followUp', ['done']]]);
  assert.equal(page.nativeCallback('nobody', 1, 'null', false), undefined, 'nothing waits any more');

  exec(null, null, 'Svc', 'third', []);
  const evalBatch = page.evalJs("tanwick.fireDocumentEvent('resume');");
  assert.deepEqual(JSON.parse(evalBatch).map((command) => command[2]), ['third']);
  assert.equal(page.evalJs('void 0;'), undefined);
});

test('a statement that throws inside the evaluation wrapper keeps the waiting commands', () => {
  const page = loadPage({ messageHandler: false });
  page.window.tanwick.exec(null, null, 'Svc', 'kept', []);

  assert.equal(page.evalJs('undefinedFunction();'), undefined);
  assert.equal(page.consoleLines.length, 1);
  assert.match(page.consoleLines[0], /^exception nativeEvalAndFetch : ReferenceError/);
  assert.deepEqual(JSON.parse(page.evaluate("tanwick.require('tanwick/exec').nativeFetchMessages()"))[0][2], 'kept');
});

test('when the message handler appears, waiting commands are posted first, in order', () => {
  const page = loadPage({ messageHandler: false });
  const { exec } = page.window.tanwick;
  exec(null, null, 'Svc', 'one', [1]);
  exec(null, null, 'Svc', 'two', [2]);
  page.installMessageHandler();
  exec(null, null, 'Svc', 'three', [3]);

  assert.deepEqual(page.posted.map((command) => command[2]), ['one', 'two', 'three']);
  assert.equal(page.evaluate("tanwick.require('tanwick/exec').nativeFetchMessages()"), '');
});
