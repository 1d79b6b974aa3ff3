// Life cycle: deviceready, the application's resign/pause/resume/active events, and URLs the
// application is asked to open (handed to the page's global handleOpenURL).
(function () {
  'use strict';

  var panel = null;
  var openedBeforePanel = [];

  window.handleOpenURL = function (url) {
    if (panel) {
      panel.event('handleOpenURL ' + url);
    } else {
      openedBeforePanel.push(url);
    }
  };

  demo.panel('Life cycle', function (lifeCyclePanel) {
    panel = lifeCyclePanel;
    panel.event('deviceready');
    panel.note('page: ' + window.location.href);
    panel.note('assets URL: ' + (window.TWK_ASSETS_URL || 'none (loaded from file: URLs)'));
    openedBeforePanel.splice(0).forEach(window.handleOpenURL);
    ['resign', 'pause', 'resume', 'active'].forEach(function (name) {
      document.addEventListener(name, function () { panel.event(name); });
    });
  });
})();
