// A page for the page API's tests: the fake page of fake_page.js with a native side that
// knows the program's action tables (read from the C++ sources), answers the service
// directory, and lets a test answer any other call.
'use strict';

const { loadPage } = require('./fake_page.js');

const SERVICE_CLASSES = {
  AppVersion: 'AppVersion', Badge: 'RMDBadge', Capture: 'TWKCapture', Console: 'TWKLogger', DatePicker: 'DatePicker',
  Device: 'TWKDevice', File: 'TWKFile', Keyboard: 'VessaKeyboard', LaunchScreen: 'TWKLaunchScreen',
  LocalNotification: 'RMDLocalNotification', Media: 'TWKSound', NativePageTransitions: 'NativePageTransitions',
  NativeStorage: 'NativeStorage', Notification: 'TWKNotification', StatusBar: 'TWKStatusBar',
  TanwickServices: 'TWKServiceDirectory',
};

let tables = null;
async function nativeTables() {
  if (!tables) tables = (await import('./tools/native_actions.mjs')).nativeActionTables();
  return tables;
}

// The directory's answer for a config.xml that maps `services` (all of ours by default).
async function directoryAnswer(services = Object.keys(SERVICE_CLASSES)) {
  const native = await nativeTables();
  const answer = {};
  for (const service of services) {
    const className = SERVICE_CLASSES[service];
    answer[service.toLowerCase()] = { className, actions: native[className] || null };
  }
  return { services: answer };
}

// Options: services (the mapped ones), known (answer the directory before the test
// starts; default true), and those of loadPage.
async function loadApiPage({ services, known = true, ...options } = {}) {
  const page = loadPage({ readyState: 'complete', ...options });
  const api = page.window.tanwick;
  const answered = new Set(); // commands answered for the last time

  const helper = {
    page,
    api,
    window: page.window,

    // The commands posted so far, after the page's turn has ended.
    async commands() {
      await page.endTurn();
      return page.posted;
    },

    // The first command to service.action not answered yet.
    async pending(service, action) {
      await page.endTurn();
      const command = page.posted.find((c) => c[1] === service && c[2] === action && !answered.has(c));
      if (!command) throw new Error(`no call of ${service}.${action} among ${JSON.stringify(page.posted.map((c) => c[1] + '.' + c[2]))}`);
      return command;
    },

    // Answers the pending call with a status and a message value (JSON-encodable; use
    // { raw: 'text' } for a message given as JSON text), keeping the callback if asked.
    async answer(service, action, status, message, keepCallback = false) {
      const command = await helper.pending(service, action);
      if (!keepCallback) answered.add(command);
      const text = message !== undefined && message !== null && message.raw !== undefined ? message.raw : JSON.stringify(message === undefined ? null : message);
      page.nativeCallback(command[0], status, text, keepCallback);
      await settle();
      return command;
    },

    async answerDirectory(mapped = services) {
      await helper.answer('TanwickServices', 'services', 1, await directoryAnswer(mapped));
    },

    // A statement of the native side, wrapped as its evalJs wraps it.
    async evalJs(statement) {
      page.evalJs(statement);
      page.runTimers();
      await settle();
    },
  };

  if (known) {
    // Any call asks for the directory; the test starts once it is answered.
    api.nativeServices();
    await helper.answerDirectory(services);
    page.posted.length = 0;
    page.messages.length = 0;
  }
  return helper;
}

// Lets the page's promise handlers run.
async function settle() {
  for (let i = 0; i < 5; i++) await new Promise((resolve) => setImmediate(resolve));
}

// How a promise of the page ended, as a plain value.
async function outcome(promise) {
  try {
    return { value: await promise };
  } catch (error) {
    return { error };
  }
}

module.exports = { loadApiPage, directoryAnswer, nativeTables, settle, outcome, SERVICE_CLASSES };
