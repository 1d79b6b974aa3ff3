// storage: the NativeStorage key-value store, kept across restarts.

import { callMapped, nothing, promiseFunctions, TanwickError } from './core.js';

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

export const storage = promiseFunctions({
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
