// A page for the bridge script's tests: tanwick.js runs in its own JavaScript realm whose
// window and document are small DOM-event stand-ins, whose timers run only when the test
// says so, and whose message handler records what the page posts (cloned, as the web view
// serialises each message). The page's own turns end when the test awaits endTurn().
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const BRIDGE_SCRIPT = new vm.Script(fs.readFileSync(path.join(__dirname, 'tanwick.js'), 'utf8'),
                                    { filename: 'tanwick.js' });

// Just enough of an element for page scripts that build lists of text.
class FakeElement {
  constructor(tagName, id = '') {
    this.tagName = tagName.toUpperCase();
    this.id = id;
    this.className = '';
    this.textContent = '';
    this.children = [];
    this.classList = {
      add: (name) => { if (!this.classList.contains(name)) this.className = (this.className + ' ' + name).trim(); },
      contains: (name) => this.className.split(' ').includes(name),
    };
  }

  appendChild(child) {
    this.children.push(child);
    return child;
  }
}

class FakeDocument extends EventTarget {
  constructor(readyState, elementIds) {
    super();
    this.readyState = readyState;
    this.title = '';
    this.elements = new Map(elementIds.map((id) => [id, new FakeElement('div', id)]));
  }

  createElement(tagName) {
    return new FakeElement(tagName);
  }

  getElementById(id) {
    return this.elements.get(id) || null;
  }

  finishParsing() {
    this.readyState = 'interactive';
    this.dispatchEvent(new Event('DOMContentLoaded'));
  }
}

// Options: messageHandler (default true) installs window.webkit.messageHandlers.tanwick,
// and with textBeside (default true) its postMessageWithText, as the program's web view
// has it; what it posts is recorded as the same message postMessage would give, and its
// texts in textsBeside;
// readyState (default 'loading') is the document's state when the script runs; scripts are
// files run after the bridge, in order, as the page's own script elements; elementIds name
// the elements the page's markup provides; beforeBridge is a statement the page runs before
// the bridge's script.
function loadPage({ messageHandler = true, textBeside = true, readyState = 'loading', scripts = [], elementIds = [],
                    beforeBridge = null } = {}) {
  const timers = [];
  const posted = []; // every command the page sent, in order, batches taken apart
  const messages = []; // what the page posted: commands and batches of commands
  const textsBeside = []; // the texts posted beside the JSON text of their message
  const reportedErrors = [];
  const consoleLines = [];

  const window = new EventTarget();
  window.document = new FakeDocument(readyState, elementIds);
  window.location = { href: 'file:///bundle/www/index.html' };
  window.Event = Event;
  window.TextDecoder = TextDecoder;
  window.setTimeout = (task) => { timers.push(task); };
  window.reportError = (error) => { reportedErrors.push(error); };
  window.console = {
    log: (...args) => { consoleLines.push(args.join(' ')); },
    error: (...args) => { consoleLines.push(args.join(' ')); },
  };
  window.window = window;
  vm.createContext(window);

  const page = {
    window,
    document: window.document,
    posted,
    messages,
    textsBeside,
    reportedErrors,
    consoleLines,

    installMessageHandler() {
      const handler = {
        postMessage: (body) => {
          const message = structuredClone(body);
          messages.push(message);
          // A batch is an array of command arrays; a command starts with its identifier.
          if (Array.isArray(message[0])) posted.push(...message); else posted.push(message);
        },
      };
      if (textBeside) {
        // The text travels as UTF-8, which has no lone surrogates.
        Object.defineProperty(handler, 'postMessageWithText', {
          value: (body, text) => {
            textsBeside.push(text);
            handler.postMessage(body.concat([text.toWellFormed()]));
          },
        });
      }
      window.webkit = { messageHandlers: { tanwick: handler } };
    },

    loadBridge() {
      BRIDGE_SCRIPT.runInContext(window);
    },

    // Runs a statement in the page as the native side evaluates it; returns its value.
    evaluate(statement) {
      return vm.runInContext(statement, window);
    },

    // The callback statement of the native command delegate, with the message as JSON text.
    nativeCallback(callbackId, status, messageJson, keepCallback) {
      return page.evaluate(`tanwick.require('tanwick/exec').nativeCallback('${callbackId}',${status},` +
                           `${messageJson},${keepCallback ? 1 : 0}, 0)`);
    },

    // A statement wrapped the way the native command delegate's evalJs wraps it.
    evalJs(statement) {
      return page.evaluate(`try{tanwick.require('tanwick/exec').nativeEvalAndFetch(function(){${statement}})}` +
                           `catch(e){console.log('exception nativeEvalAndFetch : '+e);};`);
    },

    // Runs the page's pending timer tasks, and those they schedule, in order.
    runTimers() {
      for (let turns = 0; timers.length > 0; turns++) {
        if (turns > 1000) throw new Error('timers keep rescheduling themselves');
        timers.shift()();
      }
    },

    pendingTimers() {
      return timers.length;
    },

    // Values the page made, as plain values of this realm, for deepStrictEqual.
    plain(value) {
      return structuredClone(value);
    },

    // Lets the page's current turn end: commands held for a batch are posted.
    async endTurn() {
      await null;
    },

    lastPosted() {
      return posted[posted.length - 1];
    },
  };

  if (messageHandler) page.installMessageHandler();
  if (beforeBridge) page.evaluate(beforeBridge);
  page.loadBridge();
  for (const script of scripts) {
    new vm.Script(fs.readFileSync(script, 'utf8'), { filename: script }).runInContext(window);
  }
  return page;
}

// The bytes of an ArrayBuffer made in any realm, as a plain array of numbers.
function bytesOf(buffer) {
  assertArrayBuffer(buffer);
  return Array.from(new Uint8Array(buffer));
}

function assertArrayBuffer(value) {
  if (Object.prototype.toString.call(value) !== '[object ArrayBuffer]') {
    throw new Error(`expected an ArrayBuffer, got ${Object.prototype.toString.call(value)}`);
  }
}

module.exports = { loadPage, bytesOf };
