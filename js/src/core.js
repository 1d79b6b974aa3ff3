// The page API's ground: the raw bridge, state shared by every copy of the library in
// the page, the checked call, and TanwickError.
//
// Modules of this folder are plain ES modules; tools/classic.mjs also turns them into the
// part of tanwick.js that defines the namespaces on window.tanwick. For that they keep
// to one form: `import { ... } from './x.js'` lines and `export` before declarations.

// The bridge of tanwick.js, which the page includes before any script using the API.
export function bridge() {
  const tanwick = globalThis.tanwick;
  if (!tanwick || typeof tanwick.exec !== 'function') {
    throw new Error('tanwick.js is not loaded: include <script src="tanwick.js"></script> before the scripts of the page');
  }
  return tanwick;
}

// The page's window: the global object in a browser.
export function pageWindow() {
  return globalThis.window || globalThis;
}

// One value per name for the whole page, however many copies of the library it loaded
// (the classic script and a bundle, say): the event channels of the native side reach
// one dispatcher each, so the copies must share it.
export function shared(name, create) {
  const plugins = bridge().plugins;
  const state = plugins.pageApi || (plugins.pageApi = {});
  if (!Object.prototype.hasOwnProperty.call(state, name)) state[name] = create();
  return state[name];
}

// A listener's failure is reported and does not reach the code that raised the event.
export function report(error) {
  if (typeof globalThis.reportError === 'function') globalThis.reportError(error);
  else globalThis.console.error(error);
}

export class TanwickError extends Error {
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
export function promising(fn) {
  return function (...args) {
    try {
      return fn.apply(this, args);
    } catch (error) {
      return Promise.reject(error);
    }
  };
}

// The same for each function of a namespace.
export function promiseFunctions(namespace) {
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
export function nativeServices() {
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
export function nothing() {
  return undefined;
}

// A call answered once, as the page's own code makes it (`tanwick.call`); the namespaces
// use callMapped. `mapError(detail)` gives the TanwickError for an error answer; the
// promise resolves with the answer, or undefined for a "no result" answer.
export function call(service, action, args, mapError) {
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
export function callMapped(service, action, args, mapAnswer, failed = (detail) => {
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
export function send(service, action, args) {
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
export function subscribe(service, action, args, onAnswer, onError) {
  const state = directory();
  if (state.services) {
    const error = unanswerable(state.services, service, action);
    if (error) { onError(error); return; }
  } else {
    checkLater(state, service, action, onError, () => {});
  }
  bridge().exec(onAnswer, (detail) => onError(nativeError(service, action, detail)), service, action, args || []);
}
