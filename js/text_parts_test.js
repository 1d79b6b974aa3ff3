'use strict';

// Texts too long for one message: they go ahead of their command in parts.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage } = require('./fake_page.js');

const TEXT_PART_LENGTH = 4 * 1024 * 1024;

function isTextPart(message) {
  return Array.isArray(message) && message[0] !== null && typeof message[0] === 'object' &&
    message[0].TWKType === 'TextPart';
}

// The texts of the parts among the messages, by transfer number, as the native side joins them.
function assembled(messages) {
  const texts = new Map();
  for (const [header, text] of messages.filter(isTextPart)) {
    assert.deepEqual(Object.keys(header).sort(), ['TWKType', 'length', 'transfer']);
    assert.equal(typeof text, 'string');
    if (!texts.has(header.transfer)) texts.set(header.transfer, { length: header.length, pieces: [] });
    const entry = texts.get(header.transfer);
    assert.equal(header.length, entry.length, 'every part announces the whole length');
    entry.pieces.push(text);
  }
  for (const entry of texts.values()) entry.text = entry.pieces.join('');
  return texts;
}

// A text whose characters differ from part to part, so that a part out of place shows.
function patterned(length) {
  let text = '';
  const block = 'abcdefghijklmnopqrstuvwxyz0123456789'.repeat(1000);
  for (let i = 0; text.length < length; i++) text += String(i) + block;
  return text.slice(0, length);
}

test('a text longer than 4 Mi units goes ahead of its command in parts, and the command names it', async () => {
  const page = loadPage();
  const long = patterned(2 * TEXT_PART_LENGTH + 7);
  const exact = 'x'.repeat(TEXT_PART_LENGTH);
  page.window.tanwick.exec(null, null, 'File', 'write', ['path', long, 0, false, exact]);
  await page.endTurn();

  const messages = page.messages;
  assert.equal(messages.length, 4, 'three parts, then the command');
  for (const message of messages.slice(0, 3)) {
    assert.ok(JSON.stringify(message).length < TEXT_PART_LENGTH + 100, 'no part grows with the text');
  }
  const texts = assembled(messages);
  const [number] = texts.keys();
  assert.deepEqual(texts.get(number).pieces.map((piece) => piece.length), [TEXT_PART_LENGTH, TEXT_PART_LENGTH, 7]);
  assert.equal(texts.get(number).text, long);

  const [callbackId, service, action, args] = messages[3];
  assert.deepEqual([callbackId, service, action], ['INVALID', 'File', 'write']);
  assert.deepEqual(args.slice(0, 4),
    ['path', { TWKType: 'TextTransfer', transfer: number, length: long.length }, 0, false]);
  assert.equal(args[4], exact, 'a text of 4 Mi units stays in its command');
});

test('no part ends inside a surrogate pair, whatever the text', async () => {
  const smile = '\u{1F600}';
  const cases = [
    { name: 'a pair across the first cut', text: 'a'.repeat(TEXT_PART_LENGTH - 1) + smile + 'b', pieces: [TEXT_PART_LENGTH - 1, 3] },
    { name: 'a pair just before the cut', text: 'a'.repeat(TEXT_PART_LENGTH - 2) + smile + 'b', pieces: [TEXT_PART_LENGTH, 1] },
    { name: 'pairs only', text: smile.repeat(TEXT_PART_LENGTH / 2 + 1), pieces: [TEXT_PART_LENGTH, 2] },
  ];
  for (const { name, text, pieces } of cases) {
    const page = loadPage();
    page.window.tanwick.exec(null, null, 'File', 'write', ['path', text]);
    await page.endTurn();
    const [entry] = assembled(page.messages).values();
    assert.deepEqual(entry.pieces.map((piece) => piece.length), pieces, name);
    assert.ok(entry.pieces.every((piece) => piece.isWellFormed()), `${name}: every part is a text of its own`);
    assert.equal(entry.text, text, name);
  }
});

test('text and byte parts keep the order of calls and share the transfer numbers, waiting for the handler or not', async () => {
  for (const messageHandler of [true, false]) {
    const page = loadPage({ messageHandler });
    const { exec } = page.window.tanwick;
    const long = patterned(TEXT_PART_LENGTH + 1);
    exec(null, null, 'Svc', 'first', []);
    exec(null, null, 'Svc', 'held', []);
    exec(null, null, 'File', 'write', ['path', long, new Uint8Array(4 * 1024 * 1024 + 1)]);
    exec(null, null, 'Svc', 'after', []);
    await page.endTurn();

    let messages = page.messages;
    if (!messageHandler) {
      assert.deepEqual(messages, []);
      messages = JSON.parse(page.evaluate("tanwick.require('tanwick/exec').nativeFetchMessages()"));
    }
    const shape = messages.map((message) => {
      if (isTextPart(message)) return 'text';
      if (message[0] && message[0].TWKType === 'ArrayBufferPart') return 'bytes';
      return Array.isArray(message[0]) ? message.map((command) => command[2]).join('+') : message[2];
    });
    const name = messageHandler ? 'posted' : 'waiting';
    assert.deepEqual(shape, messageHandler ? ['first', 'held', 'text', 'text', 'bytes', 'bytes', 'write+after']
                                           : ['first', 'held', 'text', 'text', 'bytes', 'bytes', 'write', 'after'], name);
    const write = messages.find((message) => message[2] === 'write' || (Array.isArray(message[0]) && message[0][2] === 'write'));
    const args = (Array.isArray(write[0]) ? write[0] : write)[3];
    assert.equal(args[2].transfer, args[1].transfer + 1, name);
    assert.equal(assembled(messages).get(args[1].transfer).text, long, name);
  }
});

test('a part\'s text goes beside its header where the web view offers that, and the messages are the same', async () => {
  const long = patterned(TEXT_PART_LENGTH + 5);
  const seen = {};
  for (const textBeside of [true, false]) {
    const page = loadPage({ textBeside });
    page.window.tanwick.exec(null, null, 'File', 'write', ['path', long]);
    await page.endTurn();
    assert.deepEqual(page.textsBeside.map((text) => text.length), textBeside ? [TEXT_PART_LENGTH, 5] : [],
      `beside: ${textBeside}`);
    seen[textBeside] = page.messages;
  }
  // The transfer numbers start at random; a long text stands for itself by its length.
  const shape = (messages) => JSON.stringify(messages, (key, value) =>
    key === 'transfer' ? 'N' : typeof value === 'string' && value.length > 1000 ? value.length : value);
  assert.deepEqual(shape(seen.true), shape(seen.false));
  assert.equal(assembled(seen.true).values().next().value.text, long);
});
