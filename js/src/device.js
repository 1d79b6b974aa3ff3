// device and appVersion: what the machine and the application are.

import { call } from './core.js';

export const device = {
  info() { return call('Device', 'getDeviceInfo', []); },
};

function text(value) {
  return typeof value === 'string' ? value : null;
}

export const appVersion = {
  name() { return call('AppVersion', 'getAppName', []).then(text); },
  packageName() { return call('AppVersion', 'getPackageName', []).then(text); },
  versionNumber() { return call('AppVersion', 'getVersionNumber', []).then(text); },
  versionCode() { return call('AppVersion', 'getVersionCode', []).then(text); },
};
