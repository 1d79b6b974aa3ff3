// A page loaded from file: URLs: what it may and may not use.
document.addEventListener('deviceready', function () {
  'use strict';
  e2e.run([
    function () {
      e2e.log('origin ' + location.origin + ' secure ' + window.isSecureContext);
    },
    function () {
      return webStorage.check('A');
    },
    function () {
      return fetch('web-storage.js').then(function (response) { e2e.log('fetch ' + response.status); },
                                          function (error) { e2e.log('fetch refused ' + error.name); });
    },
    function () {
      // media/list.js, written by the test beside the media it made.
      return playMedia(window.bundleMedia || []);
    },
    function () {
      setTimeout(function () { throwFromTheApp(); }, 0);
      return new Promise(function (resolve) { setTimeout(resolve, 50); });
    }
  ]);
});

function throwFromTheApp() {
  throw new Error('thrown by the application in file mode');
}
