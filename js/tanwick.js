/*
 * tanwick.js: the page half of the Tanwick bridge.
 *
 * Load it before any script that uses native services:
 *
 *     <script src="tanwick.js"></script>
 *
 * It defines `window.tanwick`:
 *
 *   tanwick.exec(success, fail, service, action, args)
 *       Calls `action` of the native `service` with the array `args`. `success` gets the
 *       answers with status OK, `fail` those with an error status. Either may be omitted.
 *       ArrayBuffers and typed arrays (or DataViews) among the top-level arguments travel
 *       as byte buffers (see "Byte buffers" below); a byte-buffer answer arrives as an
 *       ArrayBuffer; a multi-part answer calls the function with its parts as separate
 *       arguments.
 *   tanwick.exec.promise(service, action, args)
 *       The same call as a promise: resolved with the OK answer (the array of parts for a
 *       multi-part answer), rejected with the error answer as the plug-in sent it (a text,
 *       a code or an error object), resolved with undefined by a final "no result".
 *       A promise settles once, so it suits actions that answer once.
 *   tanwick.define(name, factory), tanwick.require(name)
 *       A small module registry; the factory runs on the first require, as
 *       factory(require, exports, module), and its module.exports (or returned value) is
 *       the module. The bridge itself is the module 'tanwick/exec'.
 *   tanwick.fireDocumentEvent(name, data, bNoDetach), tanwick.fireWindowEvent(name, data, bNoDetach)
 *       Raise an event on document or window; the own properties of `data` are copied
 *       onto the event object.
 *   tanwick.plugins
 *       Where plug-in page objects live; they register themselves by adding their object.
 *
 * How the bridge behaves where the native side leaves the choice to the page:
 *
 *  - Callback identifiers are the service name (characters outside A-Z a-z 0-9 . _ -
 *    replaced by "_", at most 80 of them) followed by a counter. The counter starts at a
 *    random number so that answers meant for an earlier page in the same web view do not
 *    reach this page's callbacks. A call without any callback is sent with the identifier
 *    "INVALID", which the native side treats as "no answer wanted".
 *  - Status 1 (OK) calls `success`; status 0 ("no result") calls nothing; every other status
 *    calls `fail`. The callback is forgotten after the answer unless the answer keeps it
 *    (keepCallback), whatever the status.
 *  - The first command of a turn of the page's event loop is posted at once on
 *    window.webkit.messageHandlers.tanwick; the ones after it in the same turn are posted
 *    together when the turn ends, as one message holding the array of their command arrays
 *    (a command longer than 64 Ki characters of JSON goes at once, after those before it).
 *    A command keeps its arguments as they were at the call. While that
 *    handler does not exist the commands wait, in order, in the page; they are handed to the
 *    native side as the batch text (a JSON array of commands) that nativeCallback,
 *    nativeEvalAndFetch and nativeFetchMessages return, or posted ahead of the next command
 *    once the handler is there. With nothing waiting, the first two return nothing and
 *    nativeFetchMessages an empty text. A waiting command keeps its arguments as they were
 *    at the call.
 *  - Byte buffers. A command whose top-level byte buffers hold 4 MiB or less together
 *    carries each as {"TWKType":"ArrayBuffer","data":"<Base64>"}. Beyond that, each of its
 *    non-empty buffers goes ahead of the command, within the call, in parts of 4 MiB, each
 *    part a message of its own (or an entry of the waiting batch) in call order:
 *        [{"TWKType":"ArrayBufferPart","transfer":N,"byteLength":L}, "<Base64 of the part>"]
 *    and the command carries {"TWKType":"ArrayBufferTransfer","transfer":N,"byteLength":L}
 *    in its place; the native side hands the plug-in the assembled bytes. N is a counter
 *    of this page starting at a random number, L the buffer's whole length. Only one
 *    part's Base64 text exists at a time, so no message grows with the buffer. When the
 *    native side refuses a buffer (it holds at most 256 MiB of unfinished buffers), the
 *    command is answered with an error and not run.
 *  - Long texts. A top-level text argument longer than 4 Mi UTF-16 units goes ahead of its
 *    command the same way, in parts of at most 4 Mi units that never split a surrogate pair:
 *        [{"TWKType":"TextPart","transfer":N,"length":L}, "<the part's text>"]
 *    and the command carries {"TWKType":"TextTransfer","transfer":N,"length":L}, L being
 *    the text's length; the plug-in gets the whole text. Where the message handler has
 *    postMessageWithText(array, text), a part goes as postMessageWithText([header], text):
 *    the same message, its text carried beside the JSON text of the header. The limit of one message stays
 *    for what goes in one: a command of shorter texts that is too long is still refused.
 *  - A document or window event is dispatched on a later turn of the page's event loop, so
 *    that a listener that opens a dialog or fails does not hold up or break the native
 *    statement that raised it; with bNoDetach true it is dispatched at once, inside the
 *    statement (the native side asks for that with "pause", which must run before the
 *    application is suspended).
 *  - "deviceready" is raised once, on the turn after both of these hold: the document has
 *    been parsed (DOMContentLoaded, so the page's own DOMContentLoaded handlers have run)
 *    and the native side is reachable (the message handler exists, or the native side has
 *    already called into the bridge). It is sticky: a listener added afterwards with
 *    document.addEventListener is still called, on a later turn.
 *  - An exception thrown by a page callback or a late "deviceready" listener is reported
 *    (window.reportError, or console.error where that does not exist) and does not stop
 *    the bridge.
 */
(function (window) {
  'use strict';

  if (window.tanwick) {
    return; // included twice: keep the first bridge and its registered callbacks
  }

  var document = window.document;
  var STATUS_NO_RESULT = 0;
  var STATUS_OK = 1;
  var NO_ANSWER_WANTED = 'INVALID';
  // Commands whose JSON text is longer are never held back for a batch; a batch is posted
  // once its texts grow longer than BATCH_LENGTH, far below what one message may carry.
  var BATCHED_COMMAND_LENGTH = 64 * 1024;
  var BATCH_LENGTH = 1024 * 1024;
  // The byte buffers of a command that carries more bytes than this travel in parts of
  // this many bytes, so that no message grows with the buffer.
  var PART_BYTES = 4 * 1024 * 1024;
  // A text argument longer than this travels in parts of this many UTF-16 units: the JSON
  // text of a part, escapes included, stays far below what one message may carry.
  var TEXT_PART_LENGTH = 4 * 1024 * 1024;

  function hasOwn(object, key) {
    return Object.prototype.hasOwnProperty.call(object, key);
  }

  function reportError(error) {
    if (typeof window.reportError === 'function') {
      window.reportError(error);
    } else {
      window.console.error(error);
    }
  }

  function later(task) {
    window.setTimeout(task, 0);
  }

  // ---------------------------------------------------------------------------------------
  // Module registry

  var factories = {};
  var modules = {};

  function define(name, factory) {
    if (typeof name !== 'string' || name === '') {
      throw new TypeError('tanwick.define: the module name must be a non-empty text');
    }
    if (typeof factory !== 'function') {
      throw new TypeError('tanwick.define: the factory of module ' + name + ' must be a function');
    }
    if (hasOwn(factories, name)) {
      throw new Error('tanwick.define: module ' + name + ' is already defined');
    }
    factories[name] = factory;
  }

  function require(name) {
    if (hasOwn(modules, name)) {
      return modules[name].exports;
    }
    if (!hasOwn(factories, name)) {
      throw new Error('tanwick.require: module ' + name + ' is not defined');
    }
    var module = { id: name, exports: {} };
    // Registered before the factory runs, so that a module in a require cycle gets the
    // exports built so far instead of running its factory a second time.
    modules[name] = module;
    try {
      var returned = factories[name](require, module.exports, module);
      if (returned !== undefined) {
        module.exports = returned;
      }
    } catch (error) {
      delete modules[name]; // a later require runs the factory again instead of getting half a module
      throw error;
    }
    return module.exports;
  }

  // ---------------------------------------------------------------------------------------
  // Base64 (standard alphabet, "=" padding) for byte buffers

  var BASE64_CODES = new Uint8Array(64);
  var BASE64_VALUES = new Int8Array(128).fill(-1);
  (function () {
    var alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
    for (var i = 0; i < 64; i++) {
      BASE64_CODES[i] = alphabet.charCodeAt(i);
      BASE64_VALUES[alphabet.charCodeAt(i)] = i;
    }
  })();
  var BASE64_PAD = 61; // "="

  // The output is built as character codes and decoded into text in one step: building the
  // text piece by piece is tens of times slower on buffers of megabytes.
  function base64FromBytes(bytes) {
    var length = bytes.length;
    var codes = new Uint8Array(Math.ceil(length / 3) * 4);
    var out = 0;
    var i = 0;
    for (; i + 2 < length; i += 3) {
      var triple = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
      codes[out++] = BASE64_CODES[triple >> 18];
      codes[out++] = BASE64_CODES[(triple >> 12) & 63];
      codes[out++] = BASE64_CODES[(triple >> 6) & 63];
      codes[out++] = BASE64_CODES[triple & 63];
    }
    if (i < length) {
      var rest = (bytes[i] << 16) | (i + 1 < length ? bytes[i + 1] << 8 : 0);
      codes[out++] = BASE64_CODES[rest >> 18];
      codes[out++] = BASE64_CODES[(rest >> 12) & 63];
      codes[out++] = i + 1 < length ? BASE64_CODES[(rest >> 6) & 63] : BASE64_PAD;
      codes[out++] = BASE64_PAD;
    }
    return new window.TextDecoder().decode(codes);
  }

  function base64Value(text, index) {
    var code = text.charCodeAt(index);
    return code < 128 ? BASE64_VALUES[code] : -1;
  }

  // The bytes of a Base64 text as an ArrayBuffer, or null when the text is not standard
  // Base64 with padding.
  function arrayBufferFromBase64(text) {
    var length = text.length;
    if (length % 4 !== 0) {
      return null;
    }
    var padding = 0;
    if (length > 0 && text.charCodeAt(length - 1) === BASE64_PAD) {
      padding = text.charCodeAt(length - 2) === BASE64_PAD ? 2 : 1;
    }
    var bytes = new Uint8Array(length / 4 * 3 - padding);
    var out = 0;
    var i = 0;
    var a, b, c, d;
    for (; i < length - 4; i += 4) {
      a = base64Value(text, i);
      b = base64Value(text, i + 1);
      c = base64Value(text, i + 2);
      d = base64Value(text, i + 3);
      if ((a | b | c | d) < 0) {
        return null;
      }
      bytes[out++] = (a << 2) | (b >> 4);
      bytes[out++] = ((b & 15) << 4) | (c >> 2);
      bytes[out++] = ((c & 3) << 6) | d;
    }
    if (i < length) { // the last group, where the padding may stand
      a = base64Value(text, i);
      b = base64Value(text, i + 1);
      c = padding === 2 ? 0 : base64Value(text, i + 2);
      d = padding > 0 ? 0 : base64Value(text, i + 3);
      if ((a | b | c | d) < 0) {
        return null;
      }
      bytes[out++] = (a << 2) | (b >> 4);
      if (padding < 2) bytes[out++] = ((b & 15) << 4) | (c >> 2);
      if (padding < 1) bytes[out++] = ((c & 3) << 6) | d;
    }
    return bytes.buffer;
  }

  // ---------------------------------------------------------------------------------------
  // Typed messages

  // Checked by tag rather than instanceof so that buffers made in another frame count too.
  function isArrayBuffer(value) {
    return Object.prototype.toString.call(value) === '[object ArrayBuffer]';
  }

  function isTyped(value, type) {
    return value !== null && typeof value === 'object' && value.TWKType === type;
  }

  // The bytes of a top-level argument that travels as a byte buffer, or null.
  function bytesOfArgument(value) {
    if (isArrayBuffer(value)) {
      return new Uint8Array(value);
    }
    if (ArrayBuffer.isView(value)) {
      return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    }
    return null;
  }

  function inlineBytes(bytes) {
    return { TWKType: 'ArrayBuffer', data: base64FromBytes(bytes) };
  }

  // The messages that carry a buffer or a text ahead of its command, one part's text at a
  // time: each goes to `deliver` before the next is built.
  function eachPart(transfer, deliver) {
    if (typeof transfer.text === 'string') {
      eachTextPart(transfer, deliver);
      return;
    }
    var bytes = transfer.bytes;
    var offset = 0;
    do {
      var header = { TWKType: 'ArrayBufferPart', transfer: transfer.number, byteLength: bytes.length };
      deliver([header, base64FromBytes(bytes.subarray(offset, offset + PART_BYTES))]);
      offset += PART_BYTES;
    } while (offset < bytes.length);
  }

  // No part ends between the two halves of a surrogate pair: each part is a text of its own.
  function eachTextPart(transfer, deliver) {
    var text = transfer.text;
    var offset = 0;
    while (offset < text.length) {
      var end = Math.min(offset + TEXT_PART_LENGTH, text.length);
      var last = text.charCodeAt(end - 1);
      if (end < text.length && last >= 0xd800 && last <= 0xdbff) {
        end -= 1;
      }
      var header = { TWKType: 'TextPart', transfer: transfer.number, length: text.length };
      deliver([header, text.slice(offset, end)]);
      offset = end;
    }
  }

  // A text part's text goes beside the JSON text of its header where the web view offers
  // that (Tanwick's does): it is then neither escaped into JSON nor read back from it.
  function postPart(handler, part) {
    if (typeof part[1] === 'string' && typeof handler.postMessageWithText === 'function') {
      handler.postMessageWithText([part[0]], part[1]);
    } else {
      handler.postMessage(part);
    }
  }

  // A byte-buffer message whose data is not Base64 stays in its dictionary form.
  function decodeValue(value) {
    if (isTyped(value, 'ArrayBuffer') && typeof value.data === 'string') {
      var buffer = arrayBufferFromBase64(value.data);
      if (buffer) {
        return buffer;
      }
    }
    return value;
  }

  // The arguments a callback receives for a message.
  function decodeMessage(message) {
    if (isTyped(message, 'MultiPart') && Array.isArray(message.messages)) {
      return { parts: message.messages.map(decodeValue), multiPart: true };
    }
    return { parts: [decodeValue(message)], multiPart: false };
  }

  // ---------------------------------------------------------------------------------------
  // Reaching the native side

  var nativeReachable = false;

  function messageHandler() {
    var webkit = window.webkit;
    var handlers = webkit && webkit.messageHandlers;
    return (handlers && handlers.tanwick) || null;
  }

  function markNativeReachable() {
    if (!nativeReachable) {
      nativeReachable = true;
      raiseDeviceReadyWhenDue();
    }
  }

  // ---------------------------------------------------------------------------------------
  // The bridge: tanwick/exec

  define('tanwick/exec', function () {
    var callbacks = {};
    var nextCallbackNumber = Math.floor(Math.random() * 1000000000);
    var waitingCommands = []; // JSON texts of commands and parts, in call order
    // Random for the same reason as the callback counter: parts of an earlier page, or of
    // another frame, never add to this page's buffers.
    var nextTransferNumber = Math.floor(Math.random() * 1000000000);

    // The arguments as they go into the command, and the buffers among them that go
    // ahead in parts ({number, bytes}), when the command carries more than PART_BYTES, and
    // the texts longer than TEXT_PART_LENGTH ({number, text}).
    function encodeArguments(args) {
      var buffers = args.map(bytesOfArgument);
      var total = buffers.reduce(function (sum, bytes) { return sum + (bytes ? bytes.length : 0); }, 0);
      var transfers = [];
      var encoded = args.map(function (value, index) {
        var bytes = buffers[index];
        if (typeof value === 'string' && value.length > TEXT_PART_LENGTH) {
          var text = { number: nextTransferNumber++, text: value };
          transfers.push(text);
          return { TWKType: 'TextTransfer', transfer: text.number, length: value.length };
        }
        if (!bytes) {
          return value;
        }
        if (total <= PART_BYTES || bytes.length === 0) {
          return inlineBytes(bytes);
        }
        var transfer = { number: nextTransferNumber++, bytes: bytes };
        transfers.push(transfer);
        return { TWKType: 'ArrayBufferTransfer', transfer: transfer.number, byteLength: bytes.length };
      });
      return { args: encoded, transfers: transfers };
    }

    function newCallbackId(service) {
      var id;
      do {
        id = service.replace(/[^A-Za-z0-9._-]/g, '_').slice(0, 80) + nextCallbackNumber++;
      } while (hasOwn(callbacks, id));
      return id;
    }

    function takeWaitingBatch() {
      if (waitingCommands.length === 0) {
        return undefined;
      }
      var batch = '[' + waitingCommands.join(',') + ']';
      waitingCommands = [];
      return batch;
    }

    // Commands of this turn of the page's event loop after the first that went out, as
    // JSON texts taken at the call, posted together as one batch when the turn ends: one
    // message instead of hundreds when a page issues a burst of calls.
    var turnCommands = [];
    var turnCommandsLength = 0;
    var postedThisTurn = false;

    function endOfTurn() {
      postedThisTurn = false;
      postTurnCommands(messageHandler());
    }

    function postTurnCommands(handler) {
      if (turnCommands.length === 0) {
        return;
      }
      var texts = turnCommands;
      turnCommands = [];
      turnCommandsLength = 0;
      if (!handler) {
        waitingCommands = waitingCommands.concat(texts);
        return;
      }
      handler.postMessage(JSON.parse(texts.length === 1 ? texts[0] : '[' + texts.join(',') + ']'));
    }

    function post(handler, command) {
      var text = null;
      if (postedThisTurn || turnCommands.length > 0) {
        text = JSON.stringify(command);
      }
      // A long command goes at once, on its own: the web view's limit on one message is
      // then the command's, and a refusal reaches the caller.
      if (text === null || text.length > BATCHED_COMMAND_LENGTH) {
        postTurnCommands(handler);
        handler.postMessage(command);
      } else {
        turnCommands.push(text);
        turnCommandsLength += text.length;
        if (turnCommandsLength > BATCH_LENGTH) {
          postTurnCommands(handler);
        }
      }
      if (!postedThisTurn) {
        postedThisTurn = true;
        Promise.resolve().then(endOfTurn);
      }
    }

    // The parts of `transfers` go first, each built and sent before the next, all of them
    // within the call: the command has its arguments as they were at the call.
    function send(command, transfers) {
      var handler = messageHandler();
      if (!handler) {
        transfers.forEach(function (transfer) {
          eachPart(transfer, function (part) { waitingCommands.push(JSON.stringify(part)); });
        });
        waitingCommands.push(JSON.stringify(command));
        return;
      }
      markNativeReachable();
      while (waitingCommands.length > 0) {
        handler.postMessage(JSON.parse(waitingCommands[0]));
        waitingCommands.shift();
      }
      if (transfers.length > 0) {
        postTurnCommands(handler); // the commands before this one keep their place
        transfers.forEach(function (transfer) {
          eachPart(transfer, function (part) { postPart(handler, part); });
        });
      }
      post(handler, command);
    }

    // deliver(status, message, keepCallback) receives every answer for the new identifier.
    function call(deliver, service, action, args) {
      if (typeof service !== 'string' || service === '') {
        throw new TypeError('tanwick.exec: the service must be a non-empty text');
      }
      if (typeof action !== 'string' || action === '') {
        throw new TypeError('tanwick.exec: the action must be a non-empty text');
      }
      if (args === undefined || args === null) {
        args = [];
      }
      if (!Array.isArray(args)) {
        throw new TypeError('tanwick.exec: the arguments of ' + service + '.' + action + ' must be an array');
      }
      var callbackId = NO_ANSWER_WANTED;
      if (deliver) {
        callbackId = newCallbackId(service);
        callbacks[callbackId] = deliver;
      }
      try {
        var encoded = encodeArguments(args);
        send([callbackId, service, action, encoded.args], encoded.transfers);
      } catch (error) {
        delete callbacks[callbackId]; // never sent: no answer will come
        throw error;
      }
    }

    function exec(success, fail, service, action, args) {
      var deliver = null;
      if (success || fail) {
        deliver = function (status, message) {
          var handler = status === STATUS_OK ? success : status === STATUS_NO_RESULT ? null : fail;
          if (typeof handler === 'function') {
            handler.apply(null, decodeMessage(message).parts);
          }
        };
      }
      call(deliver, service, action, args);
    }

    // A call answered once, as a promise of its answer; `mapAnswer` and `mapFailure`, when
    // given, turn the answer or the error answer into the promise's value right as the
    // answer comes (what either throws rejects it), which spares the page API a promise
    // reaction of its own per call.
    function answered(service, action, args, mapAnswer, mapFailure) {
      return new Promise(function (resolve, reject) {
        call(function (status, message, keepCallback) {
          var decoded = decodeMessage(message);
          var value = decoded.multiPart ? decoded.parts : decoded.parts[0];
          try {
            if (status === STATUS_OK) {
              resolve(mapAnswer ? mapAnswer(value) : value);
            } else if (status !== STATUS_NO_RESULT) {
              if (mapFailure) {
                resolve(mapFailure(value));
              } else {
                reject(value);
              }
            } else if (!keepCallback) {
              resolve(mapAnswer ? mapAnswer(undefined) : undefined);
            }
          } catch (error) {
            reject(error);
          }
        }, service, action, args);
      });
    }

    exec.promise = function (service, action, args) {
      return answered(service, action, args);
    };
    // For the page API of this file, not a part of the bridge a page calls.
    Object.defineProperty(exec, 'mappedPromise', { value: answered });

    // Byte-buffer answers come to this page half as ArrayBuffers, not as their Base64
    // dictionary (which it still reads): the native side looks for this declaration.
    exec.takesArrayBuffers = true;

    // Called by the native side with each answer; the fifth argument is not used.
    exec.nativeCallback = function (callbackId, status, message, keepCallback) {
      markNativeReachable();
      if (hasOwn(callbacks, callbackId)) {
        var deliver = callbacks[callbackId];
        if (!keepCallback) {
          delete callbacks[callbackId];
        }
        try {
          deliver(status, message, !!keepCallback);
        } catch (error) {
          reportError(error);
        }
      }
      return takeWaitingBatch();
    };

    // Runs a statement of the native side; an exception goes back to the native wrapper,
    // and the waiting commands stay for the next exchange.
    exec.nativeEvalAndFetch = function (statement) {
      markNativeReachable();
      statement();
      return takeWaitingBatch();
    };

    exec.nativeFetchMessages = function () {
      markNativeReachable();
      return takeWaitingBatch() || '';
    };

    return exec;
  });

  // ---------------------------------------------------------------------------------------
  // Events

  var stickyDocumentEvents = {}; // name -> the event, once raised

  function createEvent(name, data) {
    var event = new window.Event(name, { bubbles: false, cancelable: false });
    if (data !== null && typeof data === 'object') {
      Object.keys(data).forEach(function (key) {
        if (!(key in event)) { // the event's own members (type, target, ...) are not replaced
          event[key] = data[key];
        }
      });
    }
    return event;
  }

  function raise(target, event, bNoDetach) {
    if (bNoDetach) {
      target.dispatchEvent(event);
    } else {
      later(function () { target.dispatchEvent(event); });
    }
  }

  function fireDocumentEvent(name, data, bNoDetach) {
    raise(document, createEvent(name, data), bNoDetach);
  }

  function fireWindowEvent(name, data, bNoDetach) {
    raise(window, createEvent(name, data), bNoDetach);
  }

  function callLateListener(listener, event) {
    try {
      if (typeof listener === 'function') {
        listener.call(document, event);
      } else if (listener && typeof listener.handleEvent === 'function') {
        listener.handleEvent(event);
      }
    } catch (error) {
      reportError(error);
    }
  }

  var addDocumentListener = document.addEventListener;
  document.addEventListener = function (type, listener) {
    if (hasOwn(stickyDocumentEvents, type)) {
      var event = stickyDocumentEvents[type];
      later(function () { callLateListener(listener, event); });
      return;
    }
    return addDocumentListener.apply(document, arguments);
  };

  function raiseStickyDocumentEvent(name) {
    var event = createEvent(name);
    stickyDocumentEvents[name] = event;
    document.dispatchEvent(event);
  }

  // ---------------------------------------------------------------------------------------
  // deviceready

  var documentParsed = document.readyState !== 'loading';
  var deviceReadyScheduled = false;

  function raiseDeviceReadyWhenDue() {
    if (deviceReadyScheduled || !documentParsed || !nativeReachable) {
      return;
    }
    deviceReadyScheduled = true;
    later(function () { raiseStickyDocumentEvent('deviceready'); });
  }

  if (!documentParsed) {
    addDocumentListener.call(document, 'DOMContentLoaded', function () {
      documentParsed = true;
      raiseDeviceReadyWhenDue();
    });
  }
  if (messageHandler()) {
    markNativeReachable();
  }

  // ---------------------------------------------------------------------------------------
  // Plug-in page objects

  // Events that arrive before the notification page object is loaded are held in
  // heldEvents, as argument lists in order, for that object to take over.
  var notificationCore = {
    heldEvents: [],
    fireEvent: function () {
      notificationCore.heldEvents.push(Array.prototype.slice.call(arguments));
    }
  };

  // The native side assigns and calls these names; the owning plug-in's page script
  // replaces the placeholders with its own objects.
  var plugins = {
    Keyboard: { isVisible: false },
    notification: { local: { launchDetails: null, core: notificationCore } }
  };

  window.tanwick = {
    define: define,
    require: require,
    exec: require('tanwick/exec'),
    fireDocumentEvent: fireDocumentEvent,
    fireWindowEvent: fireWindowEvent,
    plugins: plugins
  };
})(window);

// ---- The page API, built from src/ by tools/classic.mjs: edit the modules, not this part ----
(function (window) {
  'use strict';

  // Included twice: the first copy stays.
  if (!window.tanwick || window.tanwick.files) {
    return;
  }
  var modules = {};

  // src/core.js
  modules.core = (function () {
    // The page API's ground: the raw bridge, state shared by every copy of the library in
    // the page, the checked call, and TanwickError.
    //
    // Modules of this folder are plain ES modules; tools/classic.mjs also turns them into the
    // part of tanwick.js that defines the namespaces on window.tanwick. For that they keep
    // to one form: `import { ... } from './x.js'` lines and `export` before declarations.

    // The bridge of tanwick.js, which the page includes before any script using the API.
    function bridge() {
      const tanwick = globalThis.tanwick;
      if (!tanwick || typeof tanwick.exec !== 'function') {
        throw new Error('tanwick.js is not loaded: include <script src="tanwick.js"></script> before the scripts of the page');
      }
      return tanwick;
    }

    // The page's window: the global object in a browser.
    function pageWindow() {
      return globalThis.window || globalThis;
    }

    // One value per name for the whole page, however many copies of the library it loaded
    // (the classic script and a bundle, say): the event channels of the native side reach
    // one dispatcher each, so the copies must share it.
    function shared(name, create) {
      const plugins = bridge().plugins;
      const state = plugins.pageApi || (plugins.pageApi = {});
      if (!Object.prototype.hasOwnProperty.call(state, name)) state[name] = create();
      return state[name];
    }

    // A listener's failure is reported and does not reach the code that raised the event.
    function report(error) {
      if (typeof globalThis.reportError === 'function') globalThis.reportError(error);
      else globalThis.console.error(error);
    }

    class TanwickError extends Error {
      // `name` is the stable name of the failure (NOT_FOUND_ERR, CAPTURE_NO_MEDIA_FILES,
      // SERVICE_NOT_MAPPED, ...), `code` the service's number for it (0 where it has none),
      // `detail` what the native side answered.
      constructor(service, action, name, code, message, detail) {
        super(message);
        this.name = name;
        this.service = service;
        this.action = action;
        this.code = code;
        this.detail = detail;
      }
    }

    // A function of the API that answers with a promise: a misuse it finds before the call
    // (a path that is no text, a notification that is no object) rejects that promise, as
    // every other failure does, instead of throwing where the function was called.
    function promising(fn) {
      return function (...args) {
        try {
          return fn.apply(this, args);
        } catch (error) {
          return Promise.reject(error);
        }
      };
    }

    // The same for each function of a namespace.
    function promiseFunctions(namespace) {
      const wrapped = {};
      for (const [name, value] of Object.entries(namespace)) wrapped[name] = promising(value);
      return wrapped;
    }

    // ---------------------------------------------------------------------------------------
    // Which services and actions the native side offers

    // The class each service is normally mapped to, for the message that names the fix.
    const SERVICE_CLASSES = {
      AppVersion: 'AppVersion',
      Badge: 'RMDBadge',
      Capture: 'TWKCapture',
      Console: 'TWKLogger',
      DatePicker: 'DatePicker',
      Device: 'TWKDevice',
      File: 'TWKFile',
      Keyboard: 'VessaKeyboard',
      LaunchScreen: 'TWKLaunchScreen',
      LocalNotification: 'RMDLocalNotification',
      Media: 'TWKSound',
      NativePageTransitions: 'NativePageTransitions',
      NativeStorage: 'NativeStorage',
      Notification: 'TWKNotification',
      StatusBar: 'TWKStatusBar',
    };

    // The program's own service that lists the others; it is there whatever config.xml says.
    const DIRECTORY_SERVICE = 'TanwickServices';

    // The directory's state of the page's bridge, looked up once per bridge: every call
    // starts here.
    let directoryOf = { tanwick: null, state: null };

    function directory() {
      const tanwick = globalThis.tanwick;
      if (directoryOf.tanwick !== tanwick) {
        const state = shared('directory', () => ({ services: null, asked: false, waiting: new Set() }));
        directoryOf = { tanwick, state };
      }
      return directoryOf.state;
    }

    function featureText(service) {
      const className = SERVICE_CLASSES[service] || service;
      return `<feature name="${service}"><param name="ios-package" value="${className}" /></feature>`;
    }

    // The directory's entries by the service names that calls use (the answer has them in
    // lower case), for the answer they were read from.
    let entriesOf = { services: null, byName: null };

    // The directory's entry of a service (null when it has none), its actions as a set for
    // the check of every call.
    function entryOf(services, service) {
      if (entriesOf.services !== services) entriesOf = { services, byName: new Map() };
      let entry = entriesOf.byName.get(service);
      if (entry === undefined) {
        entry = services[service.toLowerCase()] || null;
        if (entry && Array.isArray(entry.actions) && !entry.actionSet) {
          Object.defineProperty(entry, 'actionSet', { value: new Set(entry.actions) });
        }
        entriesOf.byName.set(service, entry);
      }
      return entry;
    }

    // The error for a call the native side will never answer, or null when it will.
    function unanswerable(services, service, action) {
      const entry = entryOf(services, service);
      if (!entry) {
        return new TanwickError(service, action, 'SERVICE_NOT_MAPPED', 0,
          `The service ${service} is not in config.xml, so ${service}.${action} would never be answered: ` +
          `add ${featureText(service)} to config.xml`);
      }
      if (!Array.isArray(entry.actions)) {
        return new TanwickError(service, action, 'SERVICE_NOT_AVAILABLE', 0,
          `config.xml maps the service ${service} to the class ${entry.className}, which this program does not have, ` +
          `so ${service}.${action} would never be answered: use ${featureText(service)}`);
      }
      if (!entry.actionSet.has(action)) {
        return new TanwickError(service, action, 'UNKNOWN_ACTION', 0,
          `The plug-in ${entry.className} of the service ${service} has no action ${action}, so the call would never be ` +
          `answered (its actions: ${entry.actions.join(', ')})`);
      }
      return null;
    }

    // Asks once for the directory; until it answers, calls go out and are checked when it does.
    function askDirectory(state) {
      state.asked = true;
      bridge().exec((answer) => {
        state.services = (answer && answer.services) || {};
        const waiting = [...state.waiting];
        state.waiting.clear();
        for (const call of waiting) {
          const error = unanswerable(state.services, call.service, call.action);
          if (error) call.reject(error);
          else call.confirm();
        }
      }, null, DIRECTORY_SERVICE, 'services', []);
    }

    // Settles with `confirm` once the call is known to be answerable; rejects it otherwise.
    // The returned function forgets the call (once it is answered), so that a native side
    // without the directory does not make the calls pile up here.
    function checkLater(state, service, action, reject, confirm) {
      const call = { service, action, reject, confirm };
      state.waiting.add(call);
      if (!state.asked) askDirectory(state);
      return () => state.waiting.delete(call);
    }

    // The native services the program offers under config.xml: lower-cased service name to
    // { className, actions } (actions null for a class the program does not have).
    function nativeServices() {
      const state = directory();
      if (state.services) return Promise.resolve(state.services);
      return new Promise((resolve) => {
        const answered = () => resolve(state.services);
        checkLater(state, DIRECTORY_SERVICE, 'services', answered, answered);
      });
    }

    // ---------------------------------------------------------------------------------------
    // Calls

    // Turns a rejected raw answer into a TanwickError; each namespace knows its service's
    // error forms.
    function nativeError(service, action, detail) {
      if (detail instanceof TanwickError) return detail;
      const text = typeof detail === 'string' ? detail : JSON.stringify(detail);
      return new TanwickError(service, action, 'NATIVE_ERROR', typeof detail === 'number' ? detail : 0,
        `${service}.${action} failed: ${text}`, detail);
    }

    // The answer of an action that answers nothing worth giving on: the promise's value.
    function nothing() {
      return undefined;
    }

    // A call answered once, as the page's own code makes it (`tanwick.call`); the namespaces
    // use callMapped. `mapError(detail)` gives the TanwickError for an error answer; the
    // promise resolves with the answer, or undefined for a "no result" answer.
    function call(service, action, args, mapError) {
      return callMapped(service, action, args, undefined, mapError && ((detail) => {
        throw mapError(detail);
      }));
    }

    // The raw call's promise with the answer mapped as it comes: tanwick.js maps it in its own
    // promise; a bridge of another page half gets a reaction of the library's.
    function answeredMapped(exec, service, action, args, mapAnswer, failed) {
      if (exec.mappedPromise) return exec.mappedPromise(service, action, args, mapAnswer, failed);
      return exec.promise(service, action, args).then(mapAnswer, failed);
    }

    // A call answered once: `mapAnswer` turns the answer into the promise's value (when
    // given), `failed` turns an error answer into the error it throws (a NATIVE_ERROR when
    // not given). Both run as the answer comes, so that a namespace adds no promise and no
    // turn of its own: in a burst of calls every one counts.
    function callMapped(service, action, args, mapAnswer, failed = (detail) => {
      throw nativeError(service, action, detail);
    }) {
      const state = directory();
      if (state.services) {
        const error = unanswerable(state.services, service, action);
        if (error) return Promise.reject(error);
        return answeredMapped(directoryOf.tanwick.exec, service, action, args || [], mapAnswer, failed);
      }
      return new Promise((resolve, reject) => {
        const answered = checkLater(state, service, action, reject, () => {});
        answeredMapped(bridge().exec, service, action, args || [], mapAnswer, failed).then((value) => {
          answered();
          resolve(value);
        }, (error) => {
          answered();
          reject(error);
        });
      });
    }

    // A call of an action that never answers: resolves once the action is known to exist.
    function send(service, action, args) {
      const state = directory();
      if (state.services) {
        const error = unanswerable(state.services, service, action);
        if (error) return Promise.reject(error);
        bridge().exec(null, null, service, action, args || []);
        return Promise.resolve();
      }
      bridge().exec(null, null, service, action, args || []);
      return new Promise((resolve, reject) => { checkLater(state, service, action, reject, resolve); });
    }

    // A call whose answers keep coming (keepCallback): `onAnswer(value)` gets each OK answer,
    // `onError(error)` each error and the refusal of an unanswerable call.
    function subscribe(service, action, args, onAnswer, onError) {
      const state = directory();
      if (state.services) {
        const error = unanswerable(state.services, service, action);
        if (error) { onError(error); return; }
      } else {
        checkLater(state, service, action, onError, () => {});
      }
      bridge().exec(onAnswer, (detail) => onError(nativeError(service, action, detail)), service, action, args || []);
    }
    return { bridge: bridge, pageWindow: pageWindow, shared: shared, report: report, TanwickError: TanwickError, promising: promising, promiseFunctions: promiseFunctions, nativeServices: nativeServices, nothing: nothing, call: call, callMapped: callMapped, send: send, subscribe: subscribe };
  })();

  // src/files.js
  modules.files = (function () {
    const { callMapped, nothing, promiseFunctions, TanwickError } = modules.core;
    // files: the File service. Paths are relative to a named root (`documents` unless the
    // options say otherwise) or are twkfile:// or file:// URLs.

    const SERVICE = 'File';
    const DEFAULT_ROOT = 'documents';

    const FILE_ERRORS = {
      1: ['NOT_FOUND_ERR', 'the file or folder does not exist'],
      2: ['SECURITY_ERR', 'access to it was refused'],
      3: ['ABORT_ERR', 'the operation was aborted'],
      4: ['NOT_READABLE_ERR', 'it could not be read'],
      5: ['ENCODING_ERR', 'the path or URL is not valid here (a ":" in a name, no such root, or text that is not UTF-8)'],
      6: ['NO_MODIFICATION_ALLOWED_ERR', 'it may not be changed'],
      7: ['INVALID_STATE_ERR', 'the operation is not possible in this state'],
      8: ['SYNTAX_ERR', 'the removal failed'],
      9: ['INVALID_MODIFICATION_ERR', 'the change is not possible (a folder that is not empty, a copy onto itself, ...)'],
      10: ['QUOTA_EXCEEDED_ERR', 'there is not enough space'],
      11: ['TYPE_MISMATCH_ERR', 'a file was expected where a folder is, or the reverse'],
      12: ['PATH_EXISTS_ERR', 'something exists there already'],
    };

    function fileError(action, target, detail) {
      const known = typeof detail === 'number' ? FILE_ERRORS[detail] : null;
      if (known) {
        return new TanwickError(SERVICE, action, known[0], detail, `files.${action} ${target}: ${known[1]}`, detail);
      }
      const text = typeof detail === 'string' ? detail : JSON.stringify(detail);
      return new TanwickError(SERVICE, action, 'NATIVE_ERROR', 0, `files.${action} ${target}: ${text}`, detail);
    }

    // The native side answers "no result" when the URL names no registered filesystem.
    function noSuchRoot(action, target) {
      return new TanwickError(SERVICE, action, 'ENCODING_ERR', 5,
        `files.${action} ${target}: no registered filesystem holds it (see the preference iosExtraFilesystems)`);
    }

    // Characters that encodeURIComponent keeps as they are, and the slash: most paths are
    // made of nothing else, and need no splitting to be encoded.
    const PLAIN_PATH = /^[\w.!~*'()/-]*$/;

    function encodePath(path) {
      return PLAIN_PATH.test(path) ? path : path.split('/').map(encodeURIComponent).join('/');
    }

    function isURL(text) {
      return text.startsWith('twkfile://') || text.startsWith('file://');
    }

    // The twkfile:// URL of a path under a root, or the URL itself; usable in <img> and <audio>.
    function url(path, options) {
      if (typeof path !== 'string') throw new TypeError('files: a path must be a text');
      if (isURL(path)) return path;
      const root = (options && options.root) || DEFAULT_ROOT;
      const relative = path.startsWith('/') ? path.replace(/^\/+/, '') : path;
      return `twkfile://localhost/${root}/${encodePath(relative)}`;
    }

    function folderURL(path, options) {
      const text = url(path, options);
      return text.endsWith('/') ? text : text + '/';
    }

    // "a/b/c.txt" as ["a/b", "c.txt"]; a URL keeps its scheme part in the folder.
    function splitLast(path) {
      const trimmed = path.replace(/\/+$/, '');
      const slash = trimmed.lastIndexOf('/');
      return slash < 0 ? ['', trimmed] : [trimmed.slice(0, slash), trimmed.slice(slash + 1)];
    }

    function entryFromNative(native) {
      if (!native || typeof native !== 'object') return native;
      const fullPath = native.fullPath || '/';
      return {
        name: native.name,
        path: fullPath,
        root: native.filesystemName,
        isFile: !!native.isFile,
        isDirectory: !!native.isDirectory,
        url: `twkfile://localhost/${native.filesystemName}${encodePath(fullPath)}`,
        nativeURL: native.nativeURL,
      };
    }

    // A call of the File service; `convert` (when given) turns its answer into the promise's
    // value, in the same reaction as the check of the answer.
    function fileCall(action, target, args, convert) {
      return callMapped(SERVICE, action, args, (answer) => {
        if (answer === undefined) throw noSuchRoot(action, target);
        return convert ? convert(answer) : answer;
      }, (detail) => {
        throw fileError(action, target, detail);
      });
    }

    function rangeStart(options) {
      return options && options.start !== undefined ? options.start : 0;
    }

    function rangeEnd(options) {
      return options && options.end !== undefined ? options.end : -1;
    }

    function entriesFromNative(entries) {
      return entries.map(entryFromNative);
    }

    function isBytes(data) {
      return Object.prototype.toString.call(data) === '[object ArrayBuffer]' || ArrayBuffer.isView(data);
    }

    function write(path, data, options) {
      const target = url(path, options);
      const position = (options && options.position) || 0;
      if (typeof data === 'string' || isBytes(data)) return fileCall('write', target, [target, data, position]);
      if (typeof Blob !== 'undefined' && data instanceof Blob) {
        return data.arrayBuffer().then((bytes) => fileCall('write', target, [target, bytes, position]));
      }
      throw new TypeError('files.write: the data must be a text, an ArrayBuffer, a typed array or a Blob');
    }

    function metadataFromNative(native) {
      return {
        name: native.name,
        path: native.fullPath,
        type: native.type,
        size: native.size,
        modified: typeof native.lastModifiedDate === 'number' ? new Date(native.lastModifiedDate) : null,
      };
    }

    function resolve(path, options) {
      const target = url(path, options);
      return fileCall('resolveLocalFileSystemURI', target, [target], entryFromNative);
    }

    function getEntry(path, options) {
      const [folder, name] = splitLast(url(path, options));
      const action = options && options.directory ? 'getDirectory' : 'getFile';
      const flags = { create: !!(options && options.create), exclusive: !!(options && options.exclusive) };
      return fileCall(action, url(path, options), [folder + '/', name, flags], entryFromNative);
    }

    async function makeFolder(path, options) {
      const recursive = !options || options.recursive !== false;
      if (!recursive || isURL(path)) {
        return getEntry(path, { ...options, directory: true, create: true });
      }
      const parts = path.split('/').filter((part) => part !== '');
      let entry = null;
      for (let i = 1; i <= parts.length; i++) {
        const exclusive = i === parts.length && !!(options && options.exclusive);
        entry = await getEntry(parts.slice(0, i).join('/'), { root: options && options.root, directory: true, create: true, exclusive });
      }
      return entry;
    }

    function transfer(action, from, to, options) {
      const source = url(from, options);
      const [folder, name] = splitLast(url(to, { root: (options && (options.toRoot || options.root)) || DEFAULT_ROOT }));
      return fileCall(action, source, [source, folder + '/', name], entryFromNative);
    }

    async function stat(path, options) {
      const target = url(path, options);
      const [entry, metadata] = await Promise.all([
        resolve(path, options),
        fileCall('getFileMetadata', target, [target]),
      ]);
      return { ...metadataFromNative(metadata), isFile: entry.isFile, isDirectory: entry.isDirectory, url: entry.url };
    }

    async function append(path, data, options) {
      let size = 0;
      try {
        size = (await stat(path, options)).size;
      } catch (error) {
        if (!(error instanceof TanwickError && error.name === 'NOT_FOUND_ERR')) throw error;
      }
      return write(path, data, { ...options, position: size });
    }

    const files = {
      url,
      ...promiseFunctions({
        readText(path, options) {
          const target = url(path, options);
          return fileCall('readAsText', target, [target, 'UTF-8', rangeStart(options), rangeEnd(options)]);
        },

        readBytes(path, options) {
          const target = url(path, options);
          return fileCall('readAsArrayBuffer', target, [target, rangeStart(options), rangeEnd(options)], (buffer) => {
            if (Object.prototype.toString.call(buffer) !== '[object ArrayBuffer]') {
              throw fileError('readAsArrayBuffer', target, buffer);
            }
            return new Uint8Array(buffer);
          });
        },

        readDataURL(path, options) {
          const target = url(path, options);
          return fileCall('readAsDataURL', target, [target, rangeStart(options), rangeEnd(options)]);
        },

        write,
        append,

        truncate(path, length, options) {
          const target = url(path, options);
          return fileCall('truncate', target, [target, length || 0]);
        },

        list(path, options) {
          const target = folderURL(path || '', options);
          return fileCall('readEntries', target, [target], entriesFromNative);
        },

        makeFolder,
        getEntry,
        resolve,
        stat,

        exists(path, options) {
          return resolve(path, options).then(() => true, (error) => {
            if (error instanceof TanwickError && error.name === 'NOT_FOUND_ERR') return false;
            throw error;
          });
        },

        parent(path, options) {
          const target = url(path, options);
          return fileCall('getParent', target, [target], entryFromNative);
        },

        copy(from, to, options) { return transfer('copyTo', from, to, options); },
        move(from, to, options) { return transfer('moveTo', from, to, options); },

        remove(path, options) {
          const target = url(path, options);
          const action = options && options.recursive ? 'removeRecursively' : 'remove';
          return fileCall(action, target, [target], nothing);
        },

        excludeFromBackup(path, exclude, options) {
          const target = url(path, options);
          const flag = exclude === false ? 0 : 1;
          return fileCall('setMetadata', target, [target, { 'com.apple.MobileBackup': flag }], nothing);
        },

        diskPath(path, options) {
          const target = url(path, options);
          return fileCall('_getLocalFilesystemPath', target, [target]);
        },

        roots() {
          return fileCall('requestAllFileSystems', 'roots', [], entriesFromNative);
        },

        folders() {
          return fileCall('requestAllPaths', 'folders', []);
        },

        freeSpace() {
          return fileCall('getFreeDiskSpace', 'free space', [], Number);
        },
      }),
    };
    return { url: url, files: files };
  })();

  // src/storage.js
  modules.storage = (function () {
    const { callMapped, nothing, promiseFunctions, TanwickError } = modules.core;
    // storage: the NativeStorage key-value store, kept across restarts.

    const SERVICE = 'NativeStorage';

    const TEXT_ERRORS = {
      'Reference was null': ['NULL_REFERENCE', 'the key is missing'],
      'Reference or SuiteName was null': ['NULL_REFERENCE', 'the suite name is missing'],
      'Write has failed': ['WRITE_FAILED', 'the value could not be written to disk'],
      'Remove has failed': ['WRITE_FAILED', 'the removal could not be written to disk'],
      'Clear has failed': ['WRITE_FAILED', 'the clearing could not be written to disk'],
    };

    const ITEM_ERRORS = {
      1: ['WRITE_FAILED', 'the item could not be written to disk'],
      2: ['ITEM_NOT_FOUND', 'no item is stored under the key'],
      3: ['NULL_REFERENCE', 'the key or the value is missing'],
    };

    function storageError(action, key, detail) {
      const known = typeof detail === 'number' ? ITEM_ERRORS[detail] : TEXT_ERRORS[detail];
      const about = key === undefined ? `storage.${action}` : `storage.${action} "${key}"`;
      if (known) return new TanwickError(SERVICE, action, known[0], typeof detail === 'number' ? detail : 0, `${about}: ${known[1]}`, detail);
      return new TanwickError(SERVICE, action, 'NATIVE_ERROR', 0, `${about}: ${JSON.stringify(detail)}`, detail);
    }

    // `convert` (when given) turns the answer into the promise's value.
    function storageCall(action, key, args, convert) {
      return callMapped(SERVICE, action, args, convert, (detail) => {
        throw storageError(action, key, detail);
      });
    }

    function checkKey(key) {
      if (typeof key !== 'string' || key === '') throw new TypeError('storage: a key must be a non-empty text');
      return key;
    }

    function put(action, key, value) {
      return storageCall(action, checkKey(key), [key, value]);
    }

    function get(action, key, missing) {
      return storageCall(action, checkKey(key), [key], (value) => (value === null || value === undefined ? missing : value));
    }

    function setItem(key, value) {
      return storageCall('setItem', checkKey(key), [key, JSON.stringify(value)], () => value);
    }

    const storage = promiseFunctions({
      setBoolean(key, value) { return put('putBoolean', key, !!value); },
      setInt(key, value) { return put('putInt', key, Math.trunc(value)); },
      setDouble(key, value) { return put('putDouble', key, Number(value)); },
      setString(key, value) { return put('putString', key, String(value)); },
      setItem,

      // By the value's type: a boolean, an integer, another number, a text, or an item.
      set(key, value) {
        if (typeof value === 'boolean') return put('putBoolean', key, value);
        if (typeof value === 'number') return put(Number.isInteger(value) ? 'putInt' : 'putDouble', key, value);
        if (typeof value === 'string') return put('putString', key, value);
        return setItem(key, value);
      },

      getBoolean(key) { return get('getBoolean', key, false); },
      getInt(key) { return get('getInt', key, 0); },
      getDouble(key) { return get('getDouble', key, 0); },
      getString(key) { return get('getString', key, null); },

      // An item is any value that JSON can hold; null when nothing is stored under the key.
      getItem(key) {
        return storageCall('getItem', checkKey(key), [key], (text) => JSON.parse(text)).catch((error) => {
          if (error.name === 'ITEM_NOT_FOUND') return null;
          throw error;
        });
      },

      remove(key) { return storageCall('remove', checkKey(key), [key], nothing); },
      clear() { return storageCall('clear', undefined, [], nothing); },
      keys() { return storageCall('keys', undefined, []); },

      // From now on every call uses the shared store of the application group `name`.
      useSuite(name) {
        if (typeof name !== 'string' || name === '') throw new TypeError('storage.useSuite: the suite name must be a non-empty text');
        return storageCall('initWithSuiteName', undefined, [name], nothing);
      },
    });
    return { storage: storage };
  })();

  // src/events.js
  modules.events = (function () {
    const { report } = modules.core;
    // Event subscriptions: on(name, listener) gives the function that unsubscribes; events of
    // a name that nobody listens to yet are kept and given to its first listener, as the
    // native side keeps its own until the page is ready; events(name) is an async iterator.

    // Kept events per name beyond this are dropped oldest first, so that a page that never
    // listens does not grow without bound.
    const MOST_KEPT = 100;
    const ANY = '*';

    class EventHub {
      constructor() {
        this.listeners = new Map();
        this.kept = new Map();
      }

      on(name, listener) {
        if (typeof listener !== 'function') throw new TypeError(`on('${name}'): the listener must be a function`);
        const first = !this.listeners.has(name) || this.listeners.get(name).length === 0;
        if (!this.listeners.has(name)) this.listeners.set(name, []);
        const entry = { listener };
        this.listeners.get(name).push(entry);
        if (first) this.deliverKept(name, entry);
        return () => {
          const list = this.listeners.get(name);
          const index = list ? list.indexOf(entry) : -1;
          if (index >= 0) list.splice(index, 1);
          entry.removed = true;
        };
      }

      // Kept events reach the first listener on a later microtask: after on() has returned
      // its unsubscribe function, before any event the native side sends next.
      deliverKept(name, entry) {
        const keys = name === ANY ? [...this.kept.keys()] : [name];
        const events = [];
        for (const key of keys) {
          if (this.kept.has(key)) events.push(...this.kept.get(key));
          this.kept.delete(key);
        }
        if (events.length === 0) return;
        events.sort((a, b) => a.order - b.order);
        Promise.resolve().then(() => {
          for (const { event } of events) {
            if (entry.removed) return;
            call(entry.listener, event);
          }
        });
      }

      emit(name, event) {
        const named = (this.listeners.get(name) || []).slice();
        const any = name === ANY ? [] : (this.listeners.get(ANY) || []).slice();
        if (named.length === 0 && any.length === 0) {
          this.keep(name, event);
          return;
        }
        for (const { listener } of named.concat(any)) call(listener, event);
      }

      keep(name, event) {
        if (!this.kept.has(name)) this.kept.set(name, []);
        const list = this.kept.get(name);
        this.order = (this.order || 0) + 1;
        list.push({ event, order: this.order });
        if (list.length > MOST_KEPT) list.shift();
      }

      // The events of `name` as an async iterator; breaking out of a for-await loop ends
      // the subscription.
      events(name) {
        const queue = [];
        const waiting = [];
        let done = false;
        const unsubscribe = this.on(name, (event) => {
          if (waiting.length > 0) waiting.shift()({ value: event, done: false });
          else queue.push(event);
        });
        const finish = () => {
          done = true;
          unsubscribe();
          while (waiting.length > 0) waiting.shift()({ value: undefined, done: true });
          return Promise.resolve({ value: undefined, done: true });
        };
        return {
          next() {
            if (queue.length > 0) return Promise.resolve({ value: queue.shift(), done: false });
            if (done) return Promise.resolve({ value: undefined, done: true });
            return new Promise((resolve) => waiting.push(resolve));
          },
          return: finish,
          [Symbol.asyncIterator]() { return this; },
        };
      }

      // The next event of `name`, as a promise.
      once(name) {
        return new Promise((resolve) => {
          const unsubscribe = this.on(name, (event) => { unsubscribe(); resolve(event); });
        });
      }
    }

    function call(listener, event) {
      try {
        listener(event);
      } catch (error) {
        report(error);
      }
    }

    // The namespace functions of a hub: on, events and once, bound to it.
    function subscriptions(hub, start) {
      return {
        on(name, listener) { if (start) start(); return hub.on(name, listener); },
        events(name) { if (start) start(); return hub.events(name); },
        once(name) { if (start) start(); return hub.once(name); },
      };
    }
    return { EventHub: EventHub, subscriptions: subscriptions };
  })();

  // src/notifications.js
  modules.notifications = (function () {
    const { bridge, callMapped, nothing, promiseFunctions, promising, report, send, shared } = modules.core;
    const { EventHub, subscriptions } = modules.events;
    // notifications: local notifications (the LocalNotification service) with their events,
    // and the application's badge (the Badge service).

    const SERVICE = 'LocalNotification';
    const BADGE = 'Badge';

    function toMillis(value) {
      return Object.prototype.toString.call(value) === '[object Date]' ? value.getTime() : value;
    }

    // The options as the native side reads them: dates as milliseconds, a trigger without a
    // type is a calendar trigger (the native side logs any other missing type).
    function nativeOptions(options) {
      if (!options || typeof options !== 'object') throw new TypeError('notifications: a notification is an options object');
      const native = { ...options };
      if (native.trigger) {
        const trigger = { ...native.trigger };
        if (trigger.type === undefined) trigger.type = 'calendar';
        if (trigger.at !== undefined) trigger.at = toMillis(trigger.at);
        native.trigger = trigger;
      }
      return native;
    }

    // A stored notification as the page sent it, with its trigger date as a Date again.
    function fromNative(options) {
      if (!options || typeof options !== 'object') return null;
      if (options.trigger && typeof options.trigger.at === 'number') {
        return { ...options, trigger: { ...options.trigger, at: new Date(options.trigger.at) } };
      }
      return options;
    }

    function idList(ids) {
      return (Array.isArray(ids) ? ids : [ids]).map(Number);
    }

    // The page-side objects the native side calls: core.fireEvent(name, notification, data)
    // or (name, data), and the launchDetails value it assigns. Events held by tanwick.js's
    // placeholder before this ran are taken over in order.
    function state() {
      return shared('notifications', () => {
        const hub = new EventHub();
        const local = bridge().plugins.notification.local;
        const held = (local.core && local.core.heldEvents) || [];
        const emit = (name, notification, data) => {
          if (data === undefined) {
            data = notification;
            notification = null;
          }
          const event = { ...(data || {}), type: name, notification: fromNative(notification) };
          hub.emit(name, event);
        };
        local.core = { fireEvent: emit };
        let launchDetails = local.launchDetails;
        Object.defineProperty(local, 'launchDetails', {
          configurable: true,
          get: () => launchDetails,
          set: (value) => {
            launchDetails = value;
            if (value) hub.emit('launch', { type: 'launch', id: value.id, action: value.action });
          },
        });
        for (const args of held) emit(...args);
        return { hub, started: false };
      });
    }

    // Events wait on the native side until the page says it is ready: it says so when it
    // first subscribes, and asks for the launch details at the same time. A subscription has
    // no promise to reject, so a service the program will not answer (not in config.xml) is
    // reported, once for both, rather than leaving the listeners waiting in silence.
    function start() {
      const current = state();
      if (current.started) return;
      current.started = true;
      send(SERVICE, 'launch', []).catch(report);
      send(SERVICE, 'ready', []).catch(() => {});
    }

    function ids(options) {
      const type = options && options.type;
      const action = type === 'scheduled' ? 'scheduledIds' : type === 'triggered' ? 'triggeredIds' : 'ids';
      return callMapped(SERVICE, action, []);
    }

    function getAll(options) {
      const type = options && options.type;
      const action = type === 'scheduled' ? 'scheduledNotifications' : type === 'triggered' ? 'triggeredNotifications' : 'notifications';
      const args = options && options.ids ? idList(options.ids) : [];
      return callMapped(SERVICE, action, args, (list) => (list || []).map(fromNative));
    }

    function badgeNumber(value) {
      return typeof value === 'number' ? value : 0;
    }

    function setBadge(number) {
      return callMapped(BADGE, 'set', [Math.trunc(number)], badgeNumber);
    }

    function getBadge() {
      return callMapped(BADGE, 'get', [], badgeNumber);
    }

    const badge = promiseFunctions({
      set: setBadge,
      get: getBadge,
      async increase(by) { return setBadge((await getBadge()) + (by === undefined ? 1 : by)); },
      async decrease(by) { return setBadge(Math.max(0, (await getBadge()) - (by === undefined ? 1 : by))); },
      clear() { return callMapped(BADGE, 'clear', [], () => 0); },
      hasPermission() { return callMapped(BADGE, 'check', [], Boolean); },
      requestPermission() { return callMapped(BADGE, 'request', [], Boolean); },
      // The badge's configuration is the page's own: stored as it is and given back.
      configure(configuration) { return send(BADGE, 'save', [configuration]); },
      configuration() { return callMapped(BADGE, 'load', [], (value) => value || null); },
    });

    const notifications = {
      ...subscriptions({
        on: (...args) => state().hub.on(...args),
        events: (...args) => state().hub.events(...args),
        once: (...args) => state().hub.once(...args),
      }, start),

      hasPermission() { return callMapped(SERVICE, 'check', [], Boolean); },
      requestPermission() { return callMapped(SERVICE, 'request', [], Boolean); },

      // Resolves with whether notifications are permitted (they are scheduled either way).
      schedule: promising((options) => {
        state();
        const list = (Array.isArray(options) ? options : [options]).map(nativeOptions);
        return callMapped(SERVICE, 'schedule', list, Boolean);
      }),
      update: promising((options) => {
        state();
        const list = (Array.isArray(options) ? options : [options]).map(nativeOptions);
        return callMapped(SERVICE, 'update', list, Boolean);
      }),
      cancel(ids) { return callMapped(SERVICE, 'cancel', idList(ids), nothing); },
      cancelAll() { return callMapped(SERVICE, 'cancelAll', [], nothing); },
      clear(ids) { return callMapped(SERVICE, 'clear', idList(ids), nothing); },
      clearAll() { return callMapped(SERVICE, 'clearAll', [], nothing); },

      ids,
      getAll,
      get(id) { return callMapped(SERVICE, 'notification', [Number(id)], fromNative); },
      type(id) { return callMapped(SERVICE, 'type', [Number(id)]); },

      // A category: the buttons and text fields that notifications naming it with
      // actionGroupId show.
      addActions(groupId, actions) { return callMapped(SERVICE, 'actions', [{ actionGroupId: groupId, actions }], nothing); },

      // The notification whose click started the application, or null.
      get launchDetails() {
        const value = state() && bridge().plugins.notification.local.launchDetails;
        return value ? { id: value.id, action: value.action } : null;
      },

      badge,
    };
    return { badge: badge, notifications: notifications };
  })();

  // src/media.js
  modules.media = (function () {
    const { bridge, callMapped, nothing, send, shared, subscribe, TanwickError } = modules.core;
    const { EventHub } = modules.events;
    // media: sounds and recordings of the Media service. Every status message of every media
    // arrives on one channel, which the library opens once for the page and hands out by
    // media id.

    const SERVICE = 'Media';
    const MODULE = 'tanwick-plugin-media.Media';

    const MEDIA_ERRORS = {
      0: ['MEDIA_ERR_NOT_READY', 'the stream is not ready'],
      1: ['MEDIA_ERR_ABORTED', 'the request was aborted'],
      2: ['MEDIA_ERR_NETWORK', 'a network error stopped it'],
      3: ['MEDIA_ERR_DECODE', 'playing or recording ended unsuccessfully'],
      4: ['MEDIA_ERR_NONE_SUPPORTED', 'the resource cannot be played'],
    };

    const STATES = { 1: 'starting', 2: 'running', 3: 'paused', 4: 'stopped' };
    const STATUS_STATE = 1;
    const STATUS_DURATION = 2;
    const STATUS_POSITION = 3;
    const STATUS_ERROR = 9;

    function mediaError(action, id, value) {
      const code = value && typeof value.code === 'number' ? value.code : 1;
      const known = MEDIA_ERRORS[code] || ['MEDIA_ERR_ABORTED', 'the request failed'];
      const said = value && value.message ? `: ${value.message.trim()}` : '';
      return new TanwickError(SERVICE, action, known[0], code, `media ${id}: ${known[1]}${said}`, value);
    }

    function registry() {
      return shared('media', () => ({ objects: new Map(), opened: false, count: 0 }));
    }

    function deliver(id, type, value) {
      const object = registry().objects.get(id);
      if (object) object.status(type, value);
    }

    // Before the channel is open the native side calls the media module's onStatus, with
    // an error's value as JSON text.
    function defineModule() {
      const tanwick = bridge();
      try {
        tanwick.require(MODULE);
      } catch (missing) {
        tanwick.define(MODULE, (require, exports) => {
          exports.onStatus = (id, type, value) => {
            deliver(String(id), type, type === STATUS_ERROR && typeof value === 'string' ? JSON.parse(value) : value);
          };
        });
      }
    }

    function openChannel() {
      const media = registry();
      if (media.opened) return;
      media.opened = true;
      defineModule();
      subscribe(SERVICE, 'messageChannel', [], (message) => {
        if (message && message.status) deliver(String(message.status.id), message.status.msgType, message.status.value);
      }, (error) => {
        for (const object of media.objects.values()) object.hub.emit('error', error);
      });
    }

    class MediaObject {
      constructor(src, prefix) {
        if (typeof src !== 'string' || src === '') throw new TypeError('media: the source must be a non-empty text');
        const media = registry();
        openChannel();
        media.count += 1;
        this.id = `${prefix}-${Date.now().toString(36)}-${media.count}`;
        this.src = src;
        this.state = 'none';
        this.hub = new EventHub();
        this.waiting = [];
        // Starts sent whose running (or error) status has not come yet: without one, a media
        // that never ran or has stopped has nothing for the native side to pause or stop, and
        // it would not answer.
        this.startsAwaited = 0;
        media.objects.set(this.id, this);
      }

      status(type, value) {
        if (type === STATUS_STATE) {
          this.state = STATES[value] || String(value);
          if (this.state === 'running') this.startsAwaited = Math.max(0, this.startsAwaited - 1);
          this.hub.emit('state', this.state);
          this.hub.emit(this.state, this.state);
        } else if (type === STATUS_DURATION) {
          this.duration = value;
          this.hub.emit('duration', value);
        } else if (type === STATUS_POSITION) {
          this.hub.emit('position', value);
        } else if (type === STATUS_ERROR) {
          // An error while a start is on its way is that start's answer; one that comes
          // while it plays leaves it as it was (a failed seek, a stream that plays on).
          this.startsAwaited = Math.max(0, this.startsAwaited - 1);
          const error = mediaError('status', this.id, value);
          this.hub.emit('error', error);
          const waiting = this.waiting;
          this.waiting = [];
          for (const wait of waiting) wait.reject(error);
          return;
        }
        this.waiting = this.waiting.filter((wait) => {
          if (type !== STATUS_STATE || this.state !== wait.state) return true;
          wait.resolve();
          return false;
        });
      }

      on(name, listener) { return this.hub.on(name, listener); }
      events(name) { return this.hub.events(name); }
      once(name) { return this.hub.once(name); }

      // Whether the native side holds something of this media that plays or records, or is
      // about to: otherwise it leaves a pause or a stop unanswered.
      isLive() {
        return this.startsAwaited > 0 || (this.state !== 'none' && this.state !== 'stopped');
      }

      // Sends an action without an answer and resolves when the media reaches `state`; an
      // error status rejects. A start brings a released media back to the channel: the
      // native side makes it anew.
      until(action, args, state, { starts = false } = {}) {
        if (starts) {
          registry().objects.set(this.id, this);
          this.startsAwaited += 1;
        }
        return new Promise((resolve, reject) => {
          this.waiting.push({ state, resolve, reject });
          send(SERVICE, action, [this.id, ...args]).catch((error) => {
            if (starts) this.startsAwaited = Math.max(0, this.startsAwaited - 1);
            this.waiting = this.waiting.filter((wait) => wait.resolve !== resolve);
            reject(error);
          });
        });
      }

      // A pause or stop of a media that is not live is done already.
      untilLive(action, state) {
        return this.isLive() ? this.until(action, [], state) : Promise.resolve();
      }

      // The native side stops the media and forgets it, and reports nothing more of it: a
      // wait for its end is over, a wait for anything else never will be.
      release() {
        registry().objects.delete(this.id);
        const waiting = this.waiting;
        this.waiting = [];
        this.startsAwaited = 0;
        if (this.state !== 'none') this.state = 'stopped';
        for (const wait of waiting) {
          if (wait.state === 'stopped') wait.resolve();
          else wait.reject(new TanwickError(SERVICE, 'release', 'MEDIA_ERR_ABORTED', 1, `media ${this.id}: it was released before it was ${wait.state}`));
        }
        return send(SERVICE, 'release', [this.id]);
      }
    }

    class Sound extends MediaObject {
      constructor(src) {
        super(src, 'sound');
      }

      // Resolves once the source is known; its errors reject.
      load() {
        return callMapped(SERVICE, 'create', [this.id, this.src], nothing);
      }

      // Resolves when playing has started. loops: how often it plays (0 without end).
      play(options) {
        const native = {};
        if (options && options.loops !== undefined) native.numberOfLoops = options.loops;
        if (options && options.playWhenLocked !== undefined) native.playAudioWhenScreenIsLocked = options.playWhenLocked;
        return this.until('startPlayingAudio', [this.src, native], 'running', { starts: true });
      }

      pause() { return this.untilLive('pausePlayingAudio', 'paused'); }
      stop() { return this.untilLive('stopPlayingAudio', 'stopped'); }
      // Resolves when it has played to its end (or was stopped or released).
      ended() {
        if (this.state === 'stopped' && this.startsAwaited === 0) return Promise.resolve();
        return new Promise((resolve, reject) => this.waiting.push({ state: 'stopped', resolve, reject }));
      }
      seek(seconds) { return send(SERVICE, 'seekToAudio', [this.id, Math.round(seconds * 1000)]); }
      setVolume(volume) { return send(SERVICE, 'setVolume', [this.id, volume]); }
      setRate(rate) { return send(SERVICE, 'setRate', [this.id, rate]); }

      // The position in seconds; -1 while it does not play.
      position() {
        return callMapped(SERVICE, 'getCurrentPositionAudio', [this.id], undefined, (detail) => {
          throw mediaError('getCurrentPositionAudio', this.id, detail);
        });
      }
    }

    class Recorder extends MediaObject {
      constructor(src) {
        super(src, 'recording');
      }

      start() { return this.until('startRecordingAudio', [this.src], 'running', { starts: true }); }
      pause() { return this.untilLive('pauseRecordingAudio', 'paused'); }

      resume() {
        if (this.isLive()) return this.until('resumeRecordingAudio', [], 'running');
        return Promise.reject(new TanwickError(SERVICE, 'resumeRecordingAudio', 'MEDIA_ERR_NOT_READY', 0,
          `media ${this.id}: nothing is being recorded to resume: start() it first`));
      }

      // Resolves when the file is finished.
      stop() { return this.untilLive('stopRecordingAudio', 'stopped'); }

      // The input level, from 0 to 1.
      amplitude() {
        return callMapped(SERVICE, 'getCurrentAmplitudeAudio', [this.id], undefined, (detail) => {
          throw mediaError('getCurrentAmplitudeAudio', this.id, detail);
        });
      }
    }

    const media = {
      sound(src) { return new Sound(src); },
      recorder(src) { return new Recorder(src); },
      Sound,
      Recorder,
    };
    return { Sound: Sound, Recorder: Recorder, media: media };
  })();

  // src/capture.js
  modules.capture = (function () {
    const { TanwickError, bridge, callMapped, pageWindow, promising, send, shared } = modules.core;
    // capture: photos and movies from the camera screen, audio clips from the recorder
    // screen, what a media file holds, and which capture modes this machine has.

    const SERVICE = 'Capture';

    const CAPTURE_ERRORS = {
      0: ['CAPTURE_INTERNAL_ERR', 'the capture failed'],
      1: ['CAPTURE_APPLICATION_BUSY', 'another audio capture is running'],
      2: ['CAPTURE_INVALID_ARGUMENT', 'the type of the file cannot be determined'],
      3: ['CAPTURE_NO_MEDIA_FILES', 'the capture was cancelled'],
      4: ['CAPTURE_PERMISSION_DENIED', 'the camera may not be used (see the system settings)'],
      20: ['CAPTURE_NOT_SUPPORTED', 'this machine cannot capture that'],
    };

    function captureError(action, detail) {
      const code = detail && typeof detail.code === 'number' ? detail.code : null;
      const known = code === null ? null : CAPTURE_ERRORS[code];
      if (known) return new TanwickError(SERVICE, action, known[0], code, `capture.${action}: ${known[1]}`, detail);
      return new TanwickError(SERVICE, action, 'NATIVE_ERROR', 0, `capture.${action} failed: ${JSON.stringify(detail)}`, detail);
    }

    function mediaFileFromNative(native) {
      return {
        name: native.name,
        path: native.fullPath,
        url: native.localURL || null,
        type: native.type === undefined ? null : native.type,
        size: native.size,
        modified: typeof native.lastModifiedDate === 'number' ? new Date(native.lastModifiedDate) : null,
      };
    }

    function captured(action, options) {
      return callMapped(SERVICE, action, [options || {}], (files) => mediaFileFromNative(files[0]), (detail) => {
        throw captureError(action, detail);
      });
    }

    // The native side names the modes through navigator.device.capture.setSupportedModes.
    function modesState() {
      return shared('capture', () => {
        const state = { waiting: [] };
        const page = pageWindow();
        const navigator = page.navigator || (page.navigator = {});
        navigator.device = navigator.device || {};
        navigator.device.capture = navigator.device.capture || {};
        navigator.device.capture.setSupportedModes = (modes) => {
          const waiting = state.waiting;
          state.waiting = [];
          for (const wait of waiting) wait.resolve(modes);
        };
        return state;
      });
    }

    const capture = {
      photo(options) { return captured('captureImage', options); },
      video(options) { return captured('captureVideo', options); },
      audio(options) { return captured('captureAudio', options); },

      formatData: promising((file, type) => {
        if (typeof file !== 'string' && !(file && typeof file.path === 'string')) {
          throw new TypeError('capture.formatData: the file is a path or a captured file');
        }
        const path = typeof file === 'string' ? file : file.path;
        const mime = type || (typeof file === 'string' ? null : file.type) || null;
        return callMapped(SERVICE, 'getFormatData', [path, mime], undefined, (detail) => {
          throw captureError('getFormatData', detail);
        });
      }),

      supportedModes() {
        bridge();
        const state = modesState();
        return new Promise((resolve, reject) => {
          state.waiting.push({ resolve });
          send(SERVICE, 'getMediaModes', []).catch((error) => {
            state.waiting = state.waiting.filter((wait) => wait.resolve !== resolve);
            reject(error);
          });
        });
      },
    };
    return { capture: capture };
  })();

  // src/dialogs.js
  modules.dialogs = (function () {
    const { callMapped, nothing, pageWindow, promiseFunctions, send, shared } = modules.core;
    // dialogs: native alert, confirm and prompt (the Notification service), the beep, and
    // the date picker (the DatePicker service).

    const SERVICE = 'Notification';
    const PICKER = 'DatePicker';

    function title(options) {
      return (options && options.title) || '';
    }

    // The picker reads and writes dates as local time in this form, the Z being a letter.
    function pickerDate(date) {
      const value = date instanceof Date ? date : new Date(date);
      const two = (n) => String(n).padStart(2, '0');
      return `${value.getFullYear()}-${two(value.getMonth() + 1)}-${two(value.getDate())}T` +
             `${two(value.getHours())}:${two(value.getMinutes())}:${two(value.getSeconds())}Z`;
    }

    function pickerOptions(options) {
      const o = options || {};
      const native = {
        mode: o.mode || 'datetime',
        allowOldDates: o.allowPast === false ? 0 : 1,
        allowFutureDates: o.allowFuture === false ? 0 : 1,
      };
      if (o.date !== undefined) native.date = pickerDate(o.date);
      if (o.min !== undefined) native.minDate = pickerDate(o.min);
      if (o.max !== undefined) native.maxDate = pickerDate(o.max);
      if (o.minuteInterval !== undefined) native.minuteInterval = o.minuteInterval;
      if (o.locale !== undefined) native.locale = o.locale;
      if (o.doneLabel !== undefined) native.doneButtonLabel = o.doneLabel;
      if (o.cancelLabel !== undefined) native.cancelButtonLabel = o.cancelLabel;
      if (o.doneColor !== undefined) native.doneButtonColor = o.doneColor;
      if (o.cancelColor !== undefined) native.cancelButtonColor = o.cancelColor;
      return native;
    }

    // The page-side object the picker reports to; every request waiting for it gets the
    // outcome (one panel answers them all).
    function pickerState() {
      return shared('datePicker', () => {
        const state = { waiting: [] };
        const settle = (value) => {
          const waiting = state.waiting;
          state.waiting = [];
          for (const resolve of waiting) resolve(value);
        };
        pageWindow().datePicker = {
          _dateSelected: (seconds) => settle(new Date(Number(seconds) * 1000)),
          _dateSelectionCanceled: () => settle(null),
        };
        return state;
      });
    }

    const dialogs = promiseFunctions({
      alert(message, options) {
        return callMapped(SERVICE, 'alert', [String(message), title(options), (options && options.button) || 'OK'], nothing);
      },

      // True when the first button (OK) was pressed.
      confirm(message, options) {
        const buttons = (options && options.buttons) || ['OK', 'Cancel'];
        return callMapped(SERVICE, 'confirm', [String(message), title(options), buttons], (pressed) => pressed === 1);
      },

      // The position of the pressed button, counted from 0.
      choose(message, buttons, options) {
        return callMapped(SERVICE, 'confirm', [String(message), title(options), buttons], (pressed) => pressed - 1);
      },

      // The text when the first button (OK) was pressed, null for any other.
      prompt(message, options) {
        const buttons = (options && options.buttons) || ['OK', 'Cancel'];
        const defaultText = (options && options.defaultText) || '';
        return callMapped(SERVICE, 'prompt', [String(message), title(options), buttons, defaultText], (answer) => (
          answer && answer.buttonIndex === 1 ? (answer.input1 === null ? '' : answer.input1) : null));
      },

      beep(times) { return send(SERVICE, 'beep', [times === undefined ? 1 : times]); },

      // The chosen date, or null when the picker was cancelled.
      pickDate(options) {
        const state = pickerState();
        return new Promise((resolve, reject) => {
          state.waiting.push(resolve);
          send(PICKER, 'show', [pickerOptions(options)]).catch((error) => {
            state.waiting = state.waiting.filter((wait) => wait !== resolve);
            reject(error);
          });
        });
      },
    });
    return { dialogs: dialogs };
  })();

  // src/device.js
  modules.device = (function () {
    const { callMapped } = modules.core;
    // device and appVersion: what the machine and the application are.

    const device = {
      info() { return callMapped('Device', 'getDeviceInfo', []); },
    };

    function text(value) {
      return typeof value === 'string' ? value : null;
    }

    const appVersion = {
      name() { return callMapped('AppVersion', 'getAppName', [], text); },
      packageName() { return callMapped('AppVersion', 'getPackageName', [], text); },
      versionNumber() { return callMapped('AppVersion', 'getVersionNumber', [], text); },
      versionCode() { return callMapped('AppVersion', 'getVersionCode', [], text); },
    };
    return { device: device, appVersion: appVersion };
  })();

  // src/screen.js
  modules.screen = (function () {
    const { bridge, pageWindow, send, shared, subscribe } = modules.core;
    const { EventHub, subscriptions } = modules.events;
    // statusBar, keyboard and launchScreen: the strip at the top of the window, the
    // on-screen keyboard's events, and the launch view.

    const STATUS_BAR = 'StatusBar';
    const KEYBOARD = 'Keyboard';

    const STYLES = {
      default: 'styleDefault',
      lightContent: 'styleLightContent',
      blackTranslucent: 'styleBlackTranslucent',
      blackOpaque: 'styleBlackOpaque',
    };

    // The status bar's events come on the callback of _ready, which the page registers once:
    // a boolean when its visibility changes (and at once), {type: "tap"} for a tap.
    function statusBarState() {
      return shared('statusBar', () => ({ hub: new EventHub(), visible: null, started: false }));
    }

    function startStatusBar() {
      const state = statusBarState();
      if (state.started) return;
      state.started = true;
      subscribe(STATUS_BAR, '_ready', [], (event) => {
        if (typeof event === 'boolean') {
          state.visible = event;
          state.hub.emit('visibilitychange', { visible: event });
        } else if (event && event.type === 'tap') {
          state.hub.emit('tap', { type: 'tap' });
        }
      }, (error) => state.hub.emit('error', error));
    }

    function statusBarSend(action, args) {
      startStatusBar();
      return send(STATUS_BAR, action, args || []);
    }

    const statusBar = {
      ...subscriptions({
        on: (...args) => statusBarState().hub.on(...args),
        events: (...args) => statusBarState().hub.events(...args),
        once: (...args) => statusBarState().hub.once(...args),
      }, startStatusBar),

      // Whether the page extends under the status bar.
      overlaysWebView(overlays) { return statusBarSend('overlaysWebView', [overlays !== false]); },

      setStyle(style) {
        const action = STYLES[style];
        if (!action) return Promise.reject(new TypeError(`statusBar.setStyle: the style is one of ${Object.keys(STYLES).join(', ')}`));
        return statusBarSend(action);
      },

      // A colour as "#RRGGBB", or a colour name (red, blue, ...).
      setBackgroundColor(colour) {
        if (typeof colour === 'string' && colour.startsWith('#')) return statusBarSend('backgroundColorByHexString', [colour]);
        return statusBarSend('backgroundColorByName', [colour]);
      },

      hide() { return statusBarSend('hide'); },
      show() { return statusBarSend('show'); },

      // Known once the first visibility event has arrived; null before.
      get isVisible() { return statusBarState().visible; },
    };

    // Keyboard events are window events the native side raises: native.keyboardshow with the
    // height, native.keyboardhide.
    function keyboardState() {
      return shared('keyboard', () => {
        const hub = new EventHub();
        pageWindow().addEventListener('native.keyboardshow', (event) => hub.emit('show', { height: event.keyboardHeight }));
        pageWindow().addEventListener('native.keyboardhide', () => hub.emit('hide', {}));
        return { hub };
      });
    }

    const keyboard = {
      ...subscriptions({
        on: (...args) => keyboardState().hub.on(...args),
        events: (...args) => keyboardState().hub.events(...args),
        once: (...args) => keyboardState().hub.once(...args),
      }),

      close() { return send(KEYBOARD, 'close', []); },
      // While disabled, the page stays at the top and does not scroll.
      disableScroll(disable) { return send(KEYBOARD, 'disableScroll', [disable !== false]); },
      hideAccessoryBar(hide) { return send(KEYBOARD, 'hideKeyboardAccessoryBar', [hide !== false]); },

      get isVisible() { return !!bridge().plugins.Keyboard.isVisible; },
    };

    const launchScreen = {
      show() { return send('LaunchScreen', 'show', []); },
      hide() { return send('LaunchScreen', 'hide', []); },
    };

    // The keyboard's events are heard from the moment the library loads, so that none is
    // missed before the page subscribes.
    function installScreen() {
      keyboardState();
    }
    return { statusBar: statusBar, keyboard: keyboard, launchScreen: launchScreen, installScreen: installScreen };
  })();

  // src/transitions.js
  modules.transitions = (function () {
    const { callMapped, nothing, promiseFunctions, TanwickError } = modules.core;
    // transitions: native animations between pages (the NativePageTransitions service).

    const SERVICE = 'NativePageTransitions';

    const TEXT_ERRORS = {
      'direction should be one of up|down|left|right': 'INVALID_DIRECTION',
      'direction should be one of up|down': 'INVALID_DIRECTION',
      'href must be null, a .html file or a #navigationhash': 'INVALID_HREF',
    };

    function transitionError(action, detail) {
      const name = TEXT_ERRORS[detail] || 'NATIVE_ERROR';
      return new TanwickError(SERVICE, action, name, 0, `transitions.${action}: ${detail}`, detail);
    }

    // Our option names to the native ones; the rest go as they are.
    function nativeOptions(options) {
      const native = { ...(options || {}) };
      if (native.hold) native.iosdelay = -1;
      else if (native.delay !== undefined) native.iosdelay = native.delay;
      if (native.slowdownFactor !== undefined) native.slowdownfactor = native.slowdownFactor;
      delete native.hold;
      delete native.delay;
      delete native.slowdownFactor;
      return native;
    }

    function transitionCall(action, args) {
      return callMapped(SERVICE, action, args, nothing, (detail) => {
        throw transitionError(action, detail);
      });
    }

    function transition(action) {
      return (options) => transitionCall(action, [nativeOptions(options)]);
    }

    const transitions = promiseFunctions({
      slide: transition('slide'),
      flip: transition('flip'),
      drawer: transition('drawer'),
      fade: transition('fade'),
      curl: transition('curl'),
      // Runs the transition held back with { hold: true }; resolves when it has finished.
      executePending() { return transitionCall('executePendingTransition', []); },
      cancelPending() { return transitionCall('cancelPendingTransition', []); },
    });
    return { transitions: transitions };
  })();

  // src/lifecycle.js
  modules.lifecycle = (function () {
    const { pageWindow, shared } = modules.core;
    const { EventHub, subscriptions } = modules.events;
    // lifecycle and onOpenURL: the application's document events and the URLs it is asked
    // to open.

    const EVENTS = ['deviceready', 'resign', 'pause', 'resume', 'active'];

    // Listened to from the moment the library loads; "pause" is raised inside the native
    // statement, so its listeners run before the application is suspended.
    function lifecycleState() {
      return shared('lifecycle', () => {
        const hub = new EventHub();
        const state = { hub, ready: false };
        for (const name of EVENTS) {
          pageWindow().document.addEventListener(name, () => {
            if (name === 'deviceready') state.ready = true;
            hub.emit(name, { type: name });
          });
        }
        return state;
      });
    }

    // The native side calls the global handleOpenURL once the page is ready. A handler the
    // page defined before the library loaded is still called; one it defines later replaces
    // the library's.
    function openURLState() {
      return shared('openURL', () => {
        const hub = new EventHub();
        const page = pageWindow();
        const earlier = page.handleOpenURL;
        page.handleOpenURL = (url) => {
          if (typeof earlier === 'function') earlier(url);
          hub.emit('url', String(url));
        };
        return { hub };
      });
    }

    const lifecycle = {
      ...subscriptions({
        on: (...args) => lifecycleState().hub.on(...args),
        events: (...args) => lifecycleState().hub.events(...args),
        once: (...args) => lifecycleState().hub.once(...args),
      }),

      // Resolves once the native side is reachable and the document is parsed.
      ready() {
        const state = lifecycleState();
        if (state.ready) return Promise.resolve();
        return new Promise((resolve) => pageWindow().document.addEventListener('deviceready', () => resolve()));
      },
    };

    // Each URL the application is asked to open, also those that came before the listener.
    function onOpenURL(listener) {
      return openURLState().hub.on('url', listener);
    }

    function installLifecycle() {
      lifecycleState();
      openURLState();
    }
    return { lifecycle: lifecycle, onOpenURL: onOpenURL, installLifecycle: installLifecycle };
  })();

  // src/console.js
  modules.console = (function () {
    const { bridge } = modules.core;
    // console: lines in the system log (the Console service), without an answer.

    function text(value) {
      if (typeof value === 'string') return value;
      if (value instanceof Error) return value.stack || String(value);
      try {
        return JSON.stringify(value) ?? String(value);
      } catch (cycle) {
        return String(value);
      }
    }

    // The LOG level writes the line alone; the others put their level in front.
    function logger(level) {
      return (...values) => {
        bridge().exec(null, null, 'Console', 'logLevel', [level, values.map(text).join(' ')]);
      };
    }

    const nativeConsole = {
      log: logger('LOG'),
      info: logger('INFO'),
      warn: logger('WARN'),
      error: logger('ERROR'),
      debug: logger('DEBUG'),
    };
    return { nativeConsole: nativeConsole };
  })();

  // src/index.js
  modules.index = (function () {
    const { TanwickError, call, nativeServices } = modules.core;
    const { files } = modules.files;
    const { storage } = modules.storage;
    const { notifications, badge } = modules.notifications;
    const { media } = modules.media;
    const { capture } = modules.capture;
    const { dialogs } = modules.dialogs;
    const { device, appVersion } = modules.device;
    const { statusBar, keyboard, launchScreen, installScreen } = modules.screen;
    const { transitions } = modules.transitions;
    const { lifecycle, onOpenURL, installLifecycle } = modules.lifecycle;
    const { nativeConsole } = modules.console;
    // The page API: one namespace per native service, each function a promise.

    // Events that the native side raises as page events are heard from the start.
    if (globalThis.tanwick && globalThis.document) {
      installLifecycle();
      installScreen();
    }
    return { TanwickError: TanwickError, call: call, nativeServices: nativeServices, files: files, storage: storage, notifications: notifications, badge: badge, media: media, capture: capture, dialogs: dialogs, device: device, appVersion: appVersion, statusBar: statusBar, keyboard: keyboard, launchScreen: launchScreen, transitions: transitions, lifecycle: lifecycle, onOpenURL: onOpenURL, console: nativeConsole };
  })();

  Object.assign(window.tanwick, modules.index);
})(window);
// ---- End of the page API ----
