import {twice} from './util.mjs';

self.onmessage = function (event) {
  self.postMessage(twice(event.data));
};
