// Console: the page writes lines to the system log through the Console service. It never
// answers, so this panel only shows what it sent.
(function () {
  'use strict';

  demo.panel('Console', function (panel) {
    function log(level, text) {
      panel.send('Console', 'logLevel', [level, text]);
    }
    log('LOG', 'Tanwick Demo: hello from the page');
    log('WARN', 'Tanwick Demo: a warning from the page');
    panel.note('each line appears in the system log; LOG lines without their level');
  });
})();
