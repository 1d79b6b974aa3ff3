// The page half of the secrets plug-in (an ES module; tanwick.js comes first): the
// application's secrets on the desktop keyring. Types: secrets.d.ts.
const SERVICE = 'Secrets';

function call(action, args) {
  const tanwick = globalThis.tanwick;
  if (!tanwick || typeof tanwick.exec !== 'function') {
    return Promise.reject(new Error('tanwick.js is not loaded: include <script src="tanwick.js"></script> first'));
  }
  return tanwick.exec.promise(SERVICE, action, args).catch((detail) => {
    const error = new Error(typeof detail === 'string' ? detail : `${SERVICE}.${action} failed`);
    error.name = 'SECRETS_ERROR';
    error.service = SERVICE;
    error.action = action;
    error.detail = detail;
    throw error;
  });
}

export const secrets = {
  store(key, secret) {
    return call('store', [key, secret]).then(() => undefined);
  },
  read(key) {
    return call('read', [key]);
  },
  remove(key) {
    return call('remove', [key]);
  },
};
