// statusBar, keyboard and launchScreen: the strip at the top of the window, the
// on-screen keyboard's events, and the launch view.

import { bridge, pageWindow, send, shared, subscribe } from './core.js';
import { EventHub, subscriptions } from './events.js';

const STATUS_BAR = 'StatusBar';
const KEYBOARD = 'Keyboard';

const STYLES = {
  default: 'styleDefault',
  lightContent: 'styleLightContent',
  blackTranslucent: 'styleBlackTranslucent',
  blackOpaque: 'styleBlackOpaque',
};

// The status bar's events come on the callback of _ready, which the page registers once:
// a boolean when its visibility changes (and at once), {type: "tap"} for a tap.
function statusBarState() {
  return shared('statusBar', () => ({ hub: new EventHub(), visible: null, started: false }));
}

function startStatusBar() {
  const state = statusBarState();
  if (state.started) return;
  state.started = true;
  subscribe(STATUS_BAR, '_ready', [], (event) => {
    if (typeof event === 'boolean') {
      state.visible = event;
      state.hub.emit('visibilitychange', { visible: event });
    } else if (event && event.type === 'tap') {
      state.hub.emit('tap', { type: 'tap' });
    }
  }, (error) => state.hub.emit('error', error));
}

function statusBarSend(action, args) {
  startStatusBar();
  return send(STATUS_BAR, action, args || []);
}

export const statusBar = {
  ...subscriptions({
    on: (...args) => statusBarState().hub.on(...args),
    events: (...args) => statusBarState().hub.events(...args),
    once: (...args) => statusBarState().hub.once(...args),
  }, startStatusBar),

  // Whether the page extends under the status bar.
  overlaysWebView(overlays) { return statusBarSend('overlaysWebView', [overlays !== false]); },

  setStyle(style) {
    const action = STYLES[style];
    if (!action) return Promise.reject(new TypeError(`statusBar.setStyle: the style is one of ${Object.keys(STYLES).join(', ')}`));
    return statusBarSend(action);
  },

  // A colour as "#RRGGBB", or a colour name (red, blue, ...).
  setBackgroundColor(colour) {
    if (typeof colour === 'string' && colour.startsWith('#')) return statusBarSend('backgroundColorByHexString', [colour]);
    return statusBarSend('backgroundColorByName', [colour]);
  },

  hide() { return statusBarSend('hide'); },
  show() { return statusBarSend('show'); },

  // Known once the first visibility event has arrived; null before.
  get isVisible() { return statusBarState().visible; },
};

// Keyboard events are window events the native side raises: native.keyboardshow with the
// height, native.keyboardhide.
function keyboardState() {
  return shared('keyboard', () => {
    const hub = new EventHub();
    pageWindow().addEventListener('native.keyboardshow', (event) => hub.emit('show', { height: event.keyboardHeight }));
    pageWindow().addEventListener('native.keyboardhide', () => hub.emit('hide', {}));
    return { hub };
  });
}

export const keyboard = {
  ...subscriptions({
    on: (...args) => keyboardState().hub.on(...args),
    events: (...args) => keyboardState().hub.events(...args),
    once: (...args) => keyboardState().hub.once(...args),
  }),

  close() { return send(KEYBOARD, 'close', []); },
  // While disabled, the page stays at the top and does not scroll.
  disableScroll(disable) { return send(KEYBOARD, 'disableScroll', [disable !== false]); },
  hideAccessoryBar(hide) { return send(KEYBOARD, 'hideKeyboardAccessoryBar', [hide !== false]); },

  get isVisible() { return !!bridge().plugins.Keyboard.isVisible; },
};

export const launchScreen = {
  show() { return send('LaunchScreen', 'show', []); },
  hide() { return send('LaunchScreen', 'hide', []); },
};

// The keyboard's events are heard from the moment the library loads, so that none is
// missed before the page subscribes.
export function installScreen() {
  keyboardState();
}
