// files: the File service. Paths are relative to a named root (`documents` unless the
// options say otherwise) or are twkfile:// or file:// URLs.

import { callMapped, nothing, promiseFunctions, TanwickError } from './core.js';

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
export function url(path, options) {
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

export const files = {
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
