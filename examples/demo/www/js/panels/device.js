// Device: what the page learns about the machine (TWKDevice) and about the application
// (AppVersion, from Info.plist), and the status bar (TWKStatusBar): the strip at the top of
// the window, here coloured with the web view laid out below it; and the page's scrolling,
// which the keyboard service (VessaKeyboard) can pin.
(function () {
  'use strict';

  var COLOURS = ['#1D2330', '#C02040', '#1F7A45', '#2F5FB3'];

  function button(panel, label, onClick) {
    var item = document.createElement('li');
    var control = document.createElement('button');
    control.textContent = label;
    control.addEventListener('click', onClick);
    item.appendChild(control);
    panel.list.appendChild(item);
  }

  function statusBar(panel) {
    var colour = 0;
    var light = true;
    var overlays = false;
    tanwick.exec(function (event) {
      panel.event(typeof event === 'boolean' ? 'status bar ' + (event ? 'shown' : 'hidden') : 'status bar tapped');
    }, null, 'StatusBar', '_ready', []);
    panel.send('StatusBar', 'overlaysWebView', [overlays]);
    panel.send('StatusBar', 'backgroundColorByHexString', [COLOURS[colour]]);
    panel.send('StatusBar', 'styleLightContent', []);
    panel.note('click the strip at the top of the window: the page hears a tap');
    button(panel, 'next status bar colour', function () {
      colour = (colour + 1) % COLOURS.length;
      panel.send('StatusBar', 'backgroundColorByHexString', [COLOURS[colour]]);
    });
    button(panel, 'light / dark status bar text', function () {
      light = !light;
      panel.send('StatusBar', light ? 'styleLightContent' : 'styleDefault', []);
    });
    button(panel, 'page under / below the status bar', function () {
      overlays = !overlays;
      panel.send('StatusBar', 'overlaysWebView', [overlays]);
    });
  }

  function scrollLock(panel) {
    var pinned = false;
    button(panel, 'pin / free the page\'s scrolling', function () {
      pinned = !pinned;
      panel.send('Keyboard', 'disableScroll', [pinned]);
    });
    window.addEventListener('native.keyboardshow', function (event) {
      panel.event('keyboard shows, ' + event.keyboardHeight + ' px high');
    });
    window.addEventListener('native.keyboardhide', function () { panel.event('keyboard hides'); });
  }

  demo.panel('Device', function (panel) {
    statusBar(panel);
    scrollLock(panel);
    return panel.call('Device', 'getDeviceInfo', [])
      .then(function (info) {
        panel.note('model ' + info.model + ', system version ' + info.version +
                   '; installation ' + info.uuid + ' (kept across restarts)');
        return panel.call('AppVersion', 'getAppName', []);
      })
      .then(function () { return panel.call('AppVersion', 'getPackageName', []); })
      .then(function () { return panel.call('AppVersion', 'getVersionNumber', []); })
      .then(function () { return panel.call('AppVersion', 'getVersionCode', []); });
  });
})();
