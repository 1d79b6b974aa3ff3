// capture: photos and movies from the camera screen, audio clips from the recorder
// screen, what a media file holds, and which capture modes this machine has.

import { TanwickError, bridge, callMapped, pageWindow, promising, send, shared } from './core.js';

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

export const capture = {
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
