// Device: what the page learns about the machine (tanwick.device) and about the
// application (tanwick.appVersion, from Info.plist), and the status bar
// (tanwick.statusBar): the strip at the top of the window, here coloured with the web view
// laid out below it; and the page's scrolling, which tanwick.keyboard can pin.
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
    var bar = tanwick.statusBar;
    var colour = 0;
    var light = true;
    var overlays = false;
    bar.on('visibilitychange', function (event) { panel.event('status bar ' + (event.visible ? 'shown' : 'hidden')); });
    bar.on('tap', function () { panel.event('status bar tapped'); });
    panel.call('statusBar.overlaysWebView(false)', bar.overlaysWebView(overlays));
    panel.call('statusBar.setBackgroundColor("' + COLOURS[colour] + '")', bar.setBackgroundColor(COLOURS[colour]));
    panel.call('statusBar.setStyle("lightContent")', bar.setStyle('lightContent'));
    panel.note('click the strip at the top of the window: the page hears a tap');
    button(panel, 'next status bar colour', function () {
      colour = (colour + 1) % COLOURS.length;
      panel.call('statusBar.setBackgroundColor("' + COLOURS[colour] + '")', bar.setBackgroundColor(COLOURS[colour]));
    });
    button(panel, 'light / dark status bar text', function () {
      light = !light;
      var style = light ? 'lightContent' : 'default';
      panel.call('statusBar.setStyle("' + style + '")', bar.setStyle(style));
    });
    button(panel, 'page under / below the status bar', function () {
      overlays = !overlays;
      panel.call('statusBar.overlaysWebView(' + overlays + ')', bar.overlaysWebView(overlays));
    });
  }

  function scrollLock(panel) {
    var pinned = false;
    button(panel, 'pin / free the page\'s scrolling', function () {
      pinned = !pinned;
      panel.call('keyboard.disableScroll(' + pinned + ')', tanwick.keyboard.disableScroll(pinned));
    });
    tanwick.keyboard.on('show', function (event) { panel.event('keyboard shows, ' + event.height + ' px high'); });
    tanwick.keyboard.on('hide', function () { panel.event('keyboard hides'); });
  }

  demo.panel('Device', function (panel) {
    statusBar(panel);
    scrollLock(panel);
    var version = tanwick.appVersion;
    return panel.call('device.info()', tanwick.device.info())
      .then(function (info) {
        panel.note('model ' + info.model + ', system version ' + info.version +
                   '; installation ' + info.uuid + ' (kept across restarts)');
        return panel.call('appVersion.name()', version.name());
      })
      .then(function () { return panel.call('appVersion.packageName()', version.packageName()); })
      .then(function () { return panel.call('appVersion.versionNumber()', version.versionNumber()); })
      .then(function () { return panel.call('appVersion.versionCode()', version.versionCode()); });
  });
})();
