// Life cycle: deviceready, the application's resign/pause/resume/active events
// (tanwick.lifecycle), and URLs the application is asked to open (tanwick.onOpenURL, which
// keeps those that came before the panel listened).
(function () {
  'use strict';

  demo.panel('Life cycle', function (panel) {
    panel.event('deviceready');
    panel.note('page: ' + window.location.href);
    panel.note('assets URL: ' + (window.TWK_ASSETS_URL || 'none (loaded from file: URLs)'));
    tanwick.onOpenURL(function (url) { panel.event('opened URL ' + url); });
    ['resign', 'pause', 'resume', 'active'].forEach(function (name) {
      tanwick.lifecycle.on(name, function () { panel.event(name); });
    });
  });
})();
