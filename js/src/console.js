// console: lines in the system log (the Console service), without an answer.

import { bridge } from './core.js';

function text(value) {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return value.stack || String(value);
  try {
    return JSON.stringify(value) ?? String(value);
  } catch (cycle) {
    return String(value);
  }
}

// The LOG level writes the line alone; the others put their level in front.
function logger(level) {
  return (...values) => {
    bridge().exec(null, null, 'Console', 'logLevel', [level, values.map(text).join(' ')]);
  };
}

export const nativeConsole = {
  log: logger('LOG'),
  info: logger('INFO'),
  warn: logger('WARN'),
  error: logger('ERROR'),
  debug: logger('DEBUG'),
};
