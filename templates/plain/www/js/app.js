// The application's own script. Native services answer once "deviceready" has fired.
(function () {
  'use strict';

  document.addEventListener('deviceready', function () {
    var status = document.getElementById('status');
    status.textContent = 'ready';
    status.className = 'ready';
    console.log('deviceready: the native services answer from now on');
  });
})();
