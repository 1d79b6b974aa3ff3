// lifecycle and onOpenURL: the application's document events and the URLs it is asked
// to open.

import { pageWindow, shared } from './core.js';
import { EventHub, subscriptions } from './events.js';

const EVENTS = ['deviceready', 'resign', 'pause', 'resume', 'active'];

// Listened to from the moment the library loads; "pause" is raised inside the native
// statement, so its listeners run before the application is suspended.
function lifecycleState() {
  return shared('lifecycle', () => {
    const hub = new EventHub();
    const state = { hub, ready: false };
    for (const name of EVENTS) {
      pageWindow().document.addEventListener(name, () => {
        if (name === 'deviceready') state.ready = true;
        hub.emit(name, { type: name });
      });
    }
    return state;
  });
}

// The native side calls the global handleOpenURL once the page is ready. A handler the
// page defined before the library loaded is still called; one it defines later replaces
// the library's.
function openURLState() {
  return shared('openURL', () => {
    const hub = new EventHub();
    const page = pageWindow();
    const earlier = page.handleOpenURL;
    page.handleOpenURL = (url) => {
      if (typeof earlier === 'function') earlier(url);
      hub.emit('url', String(url));
    };
    return { hub };
  });
}

export const lifecycle = {
  ...subscriptions({
    on: (...args) => lifecycleState().hub.on(...args),
    events: (...args) => lifecycleState().hub.events(...args),
    once: (...args) => lifecycleState().hub.once(...args),
  }),

  // Resolves once the native side is reachable and the document is parsed.
  ready() {
    const state = lifecycleState();
    if (state.ready) return Promise.resolve();
    return new Promise((resolve) => pageWindow().document.addEventListener('deviceready', () => resolve()));
  },
};

// Each URL the application is asked to open, also those that came before the listener.
export function onOpenURL(listener) {
  return openURLState().hub.on('url', listener);
}

export function installLifecycle() {
  lifecycleState();
  openURLState();
}
