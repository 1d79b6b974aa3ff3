// Console: the page writes lines to the system log through tanwick.console. The Console
// service never answers, so this panel only shows what it wrote.
(function () {
  'use strict';

  demo.panel('Console', function (panel) {
    tanwick.console.log('Tanwick Demo: hello from the page');
    tanwick.console.warn('Tanwick Demo: a warning from the page');
    panel.note('two lines written to the system log; LOG lines without their level, WARN lines with it');
  });
})();
