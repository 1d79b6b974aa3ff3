// Reports how the page was loaded, that its own scripts and the bridge work, and, when
// it is served through the application scheme, a file fetched from the web folder.
document.addEventListener('deviceready', function () {
  'use strict';
  e2e.run([
    function () {
      e2e.log('location ' + location.protocol + '//' + location.host + location.pathname);
      e2e.log('assets ' + (window.TWK_ASSETS_URL || 'none'));
    },
    function () {
      if (location.protocol === 'file:') {
        return;
      }
      return fetch('data/answer.json').then(function (response) {
        return response.json().then(function (body) {
          e2e.log('fetched ' + response.status + ' ' + response.headers.get('Content-Type') + ' ' + JSON.stringify(body));
        });
      });
    }
  ]);
});
