// The page half of the @NAME@ plug-in, an ES module beside tanwick.js (which the page
// includes first): promises for answers, listeners for events, TanwickError-shaped
// failures. Types: @MODULE@.d.ts.
const SERVICE = '@NAME@';

function bridge() {
  const tanwick = globalThis.tanwick;
  if (!tanwick || typeof tanwick.exec !== 'function') {
    throw new Error('tanwick.js is not loaded: include <script src="tanwick.js"></script> first');
  }
  return tanwick;
}

function call(action, args) {
  return bridge().exec.promise(SERVICE, action, args).catch((detail) => {
    const error = new Error(typeof detail === 'string' ? detail : `${SERVICE}.${action} failed`);
    error.name = 'PLUGIN_ERROR';
    error.service = SERVICE;
    error.action = action;
    error.detail = detail;
    throw error;
  });
}

// One native listener for the whole page, however many page listeners there are.
const listeners = new Set();
let listening = false;
function listen() {
  if (listening) return;
  listening = true;
  bridge().exec((event) => {
    if (!event || event.type !== 'ring') return;
    for (const listener of [...listeners]) {
      try {
        listener(event);
      } catch (error) {
        globalThis.console.error(error);
      }
    }
  }, null, SERVICE, 'listen', []);
}

export const @LOWER_NAME@ = {
  greet(name) {
    return call('greet', [name]);
  },
  ring(text) {
    return call('ring', [text]).then(() => undefined);
  },
  on(type, listener) {
    if (type !== 'ring') throw new TypeError(`${SERVICE} has no event ${type}`);
    listeners.add(listener);
    listen();
    return () => listeners.delete(listener);
  },
};
