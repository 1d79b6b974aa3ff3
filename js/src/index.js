// The page API: one namespace per native service, each function a promise.

import { TanwickError, call, nativeServices } from './core.js';
import { files } from './files.js';
import { storage } from './storage.js';
import { notifications, badge } from './notifications.js';
import { media } from './media.js';
import { capture } from './capture.js';
import { dialogs } from './dialogs.js';
import { device, appVersion } from './device.js';
import { statusBar, keyboard, launchScreen, installScreen } from './screen.js';
import { transitions } from './transitions.js';
import { lifecycle, onOpenURL, installLifecycle } from './lifecycle.js';
import { nativeConsole } from './console.js';

// Events that the native side raises as page events are heard from the start.
if (globalThis.tanwick && globalThis.document) {
  installLifecycle();
  installScreen();
}

export {
  TanwickError, call, nativeServices, files, storage, notifications, badge, media, capture, dialogs, device, appVersion,
  statusBar, keyboard, launchScreen, transitions, lifecycle, onOpenURL, nativeConsole as console,
};
