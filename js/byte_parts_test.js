'use strict';

// Byte buffers too large for one message: they go ahead of their command in parts.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage } = require('./fake_page.js');

const MiB = 1024 * 1024;
const PART_BYTES = 4 * MiB;

// Bytes that differ from part to part, so that a part out of place shows.
function patterned(length, seed = 0) {
  const bytes = new Uint8Array(length);
  for (let i = 0; i < length; i++) bytes[i] = (i * 31 + (i >> 12) + seed) & 255;
  return bytes;
}

function isPart(message) {
  return Array.isArray(message) && message[0] !== null && typeof message[0] === 'object' && !Array.isArray(message[0]);
}

// The parts among the messages, grouped by transfer number, their bytes joined.
function assembled(messages) {
  const transfers = new Map();
  for (const message of messages.filter(isPart)) {
    const [header, data] = message;
    assert.equal(header.TWKType, 'ArrayBufferPart');
    assert.deepEqual(Object.keys(header).sort(), ['TWKType', 'byteLength', 'transfer']);
    if (!transfers.has(header.transfer)) transfers.set(header.transfer, { byteLength: header.byteLength, pieces: [] });
    const transfer = transfers.get(header.transfer);
    assert.equal(header.byteLength, transfer.byteLength, 'every part announces the whole length');
    transfer.pieces.push(Buffer.from(data, 'base64'));
  }
  for (const transfer of transfers.values()) transfer.bytes = Buffer.concat(transfer.pieces);
  return transfers;
}

test('the buffers of a command carrying more than 4 MiB go ahead in parts, and the command names them', async () => {
  const page = loadPage();
  const { exec } = page.window.tanwick;
  const large = patterned(2 * PART_BYTES + 5);
  const backing = patterned(64, 7);
  const view = new Uint8Array(backing.buffer, 3, 40);
  exec(null, null, 'File', 'write', ['path', large.buffer, view, new ArrayBuffer(0), 0, true]);
  await page.endTurn();

  const messages = page.messages;
  assert.equal(messages.length, 5, 'three parts of the large buffer, one of the view, then the command');
  assert.ok(messages.slice(0, 4).every(isPart));
  for (const message of messages) {
    assert.ok(JSON.stringify(message).length < PART_BYTES / 3 * 4 + 100, 'no message grows with the buffer');
  }
  const transfers = assembled(messages);
  const [largeNumber, viewNumber] = [...transfers.keys()];
  assert.equal(viewNumber, largeNumber + 1);
  assert.deepEqual(transfers.get(largeNumber).pieces.map((piece) => piece.length), [PART_BYTES, PART_BYTES, 5]);
  assert.ok(transfers.get(largeNumber).bytes.equals(Buffer.from(large)));
  assert.ok(transfers.get(viewNumber).bytes.equals(Buffer.from(view)), 'only the bytes the view shows');

  const [callbackId, service, action, args] = messages[4];
  assert.deepEqual([callbackId, service, action], ['INVALID', 'File', 'write']);
  assert.deepEqual(args, [
    'path',
    { TWKType: 'ArrayBufferTransfer', transfer: largeNumber, byteLength: large.length },
    { TWKType: 'ArrayBufferTransfer', transfer: viewNumber, byteLength: 40 },
    { TWKType: 'ArrayBuffer', data: '' },
    0,
    true,
  ]);
});

test('up to 4 MiB in one command, buffers stay inline; one byte more and they go in parts', async () => {
  const cases = [
    { name: 'one buffer of 4 MiB', buffers: [PART_BYTES], parts: 0 },
    { name: 'two buffers of 2 MiB', buffers: [2 * MiB, 2 * MiB], parts: 0 },
    { name: 'one buffer of 4 MiB and a byte', buffers: [PART_BYTES + 1], parts: 2 },
    { name: 'a small buffer beside one of 4 MiB', buffers: [PART_BYTES, 1], parts: 2 },
  ];
  for (const { name, buffers, parts } of cases) {
    const page = loadPage();
    const values = buffers.map((length, i) => patterned(length, i));
    page.window.tanwick.exec(null, null, 'File', 'write', values);
    await page.endTurn();
    assert.equal(page.messages.filter(isPart).length, parts, name);
    const command = page.messages[page.messages.length - 1];
    const transfers = assembled(page.messages);
    command[3].forEach((argument, i) => {
      const bytes = argument.TWKType === 'ArrayBuffer' ? Buffer.from(argument.data, 'base64')
                                                        : transfers.get(argument.transfer).bytes;
      assert.ok(bytes.equals(Buffer.from(values[i])), `${name}: argument ${i}`);
    });
  }
});

test('parts keep the order of calls: after the calls held for the batch, before their command', async () => {
  const page = loadPage();
  const { exec } = page.window.tanwick;
  exec(null, null, 'Svc', 'first', []);
  exec(null, null, 'Svc', 'held', []);
  exec(null, null, 'File', 'write', [patterned(PART_BYTES + 1)]);
  exec(null, null, 'Svc', 'after', []);
  await page.endTurn();

  const shape = page.messages.map((message) => {
    if (isPart(message)) return 'part';
    return Array.isArray(message[0]) ? message.map((command) => command[2]).join('+') : message[2];
  });
  assert.deepEqual(shape, ['first', 'held', 'part', 'part', 'write+after']);
});

test('a buffer changed after the call still arrives as it was at the call, waiting for the handler or not', async () => {
  for (const messageHandler of [true, false]) {
    const page = loadPage({ messageHandler });
    const bytes = patterned(PART_BYTES + 3);
    const original = Buffer.from(bytes);
    page.window.tanwick.exec(null, null, 'File', 'write', [bytes]);
    bytes.fill(0);
    await page.endTurn();

    let messages = page.messages;
    if (!messageHandler) {
      assert.deepEqual(messages, []);
      messages = JSON.parse(page.evaluate("tanwick.require('tanwick/exec').nativeFetchMessages()"));
      assert.equal(messages.length, 3, 'the parts wait in order ahead of their command');
    }
    const [transfer] = assembled(messages).values();
    assert.ok(transfer.bytes.equals(original), messageHandler ? 'posted' : 'waiting');
  }
});

test('transfer numbers start at random, like callback identifiers, and never repeat within a page', async () => {
  const first = loadPage();
  const second = loadPage();
  for (const page of [first, second]) {
    page.window.tanwick.exec(null, null, 'File', 'write', [patterned(PART_BYTES + 1)]);
    page.window.tanwick.exec(null, null, 'File', 'write', [patterned(PART_BYTES + 1)]);
    await page.endTurn();
  }
  const numbers = (page) => [...assembled(page.messages).keys()];
  assert.equal(new Set(numbers(first)).size, 2);
  assert.notDeepEqual(numbers(first), numbers(second));
});
