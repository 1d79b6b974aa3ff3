// Plays each media file of the bundle that the test made (muted, without a gesture, as
// a browser allows) and reports "media <file> <what happened>".
window.playMedia = function (files) {
  'use strict';
  return files.reduce(function (chain, file) {
    return chain.then(function () {
      return new Promise(function (resolve) {
        var element = document.createElement(/\.(webm|mp4)$/.test(file) ? 'video' : 'audio');
        var timer = setTimeout(function () { finish('timed out'); }, 10000);
        function finish(what) {
          clearTimeout(timer);
          e2e.log('media ' + file + ' ' + what);
          element.removeAttribute('src');
          element.load();
          resolve();
        }
        element.muted = true;
        element.onerror = function () { finish('error ' + (element.error && element.error.code)); };
        element.onloadedmetadata = function () {
          element.play().then(function () { finish('plays'); },
                              function (error) { finish('refused ' + error.name); });
        };
        element.src = file;
        document.body.appendChild(element);
      });
    });
  }, Promise.resolve());
};
