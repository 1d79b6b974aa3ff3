// transitions: native animations between pages (the NativePageTransitions service).

import { callMapped, nothing, promiseFunctions, TanwickError } from './core.js';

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

export const transitions = promiseFunctions({
  slide: transition('slide'),
  flip: transition('flip'),
  drawer: transition('drawer'),
  fade: transition('fade'),
  curl: transition('curl'),
  // Runs the transition held back with { hold: true }; resolves when it has finished.
  executePending() { return transitionCall('executePendingTransition', []); },
  cancelPending() { return transitionCall('cancelPendingTransition', []); },
});
