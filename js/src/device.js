// device and appVersion: what the machine and the application are.

import { callMapped } from './core.js';

export const device = {
  info() { return callMapped('Device', 'getDeviceInfo', []); },
};

function text(value) {
  return typeof value === 'string' ? value : null;
}

export const appVersion = {
  name() { return callMapped('AppVersion', 'getAppName', [], text); },
  packageName() { return callMapped('AppVersion', 'getPackageName', [], text); },
  versionNumber() { return callMapped('AppVersion', 'getVersionNumber', [], text); },
  versionCode() { return callMapped('AppVersion', 'getVersionCode', [], text); },
};
