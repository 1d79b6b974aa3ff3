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

  // The messages that carry a buffer ahead of its command, one part's Base64 text at a
  // time: each goes to `deliver` before the next is built.
  function eachPart(transfer, deliver) {
    var bytes = transfer.bytes;
    var offset = 0;
    do {
      var header = { TWKType: 'ArrayBufferPart', transfer: transfer.number, byteLength: bytes.length };
      deliver([header, base64FromBytes(bytes.subarray(offset, offset + PART_BYTES))]);
      offset += PART_BYTES;
    } while (offset < bytes.length);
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
    // ahead in parts ({number, bytes}), when the command carries more than PART_BYTES.
    function encodeArguments(args) {
      var buffers = args.map(bytesOfArgument);
      var total = buffers.reduce(function (sum, bytes) { return sum + (bytes ? bytes.length : 0); }, 0);
      var transfers = [];
      var encoded = args.map(function (value, index) {
        var bytes = buffers[index];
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
          eachPart(transfer, function (part) { handler.postMessage(part); });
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

    exec.promise = function (service, action, args) {
      return new Promise(function (resolve, reject) {
        call(function (status, message, keepCallback) {
          var decoded = decodeMessage(message);
          var value = decoded.multiPart ? decoded.parts : decoded.parts[0];
          if (status === STATUS_OK) {
            resolve(value);
          } else if (status !== STATUS_NO_RESULT) {
            reject(value);
          } else if (!keepCallback) {
            resolve(undefined);
          }
        }, service, action, args);
      });
    };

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
