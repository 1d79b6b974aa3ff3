// Storage: typed values and items in the key-value store (tanwick.storage). The launch
// count survives restarts of the application; the greeting is put, read and removed again.
(function () {
  'use strict';

  var storage = tanwick.storage;

  demo.panel('Storage', function (panel) {
    return panel.call('storage.getInt("demo.launches")', storage.getInt('demo.launches'))
      .then(function (launches) {
        return panel.call('storage.setInt("demo.launches")', storage.setInt('demo.launches', launches + 1));
      })
      .then(function (launches) {
        panel.note('launch number ' + launches + ' of the demo (the count is kept across restarts)');
        return panel.call('storage.setString("demo.greeting")', storage.setString('demo.greeting', 'hello from the Storage panel'));
      })
      .then(function () { return panel.call('storage.getString("demo.greeting")', storage.getString('demo.greeting')); })
      .then(function () {
        return panel.call('storage.setItem("demo.settings")', storage.setItem('demo.settings', {theme: 'dark', fontSize: 15}));
      })
      .then(function () { return panel.call('storage.getItem("demo.settings")', storage.getItem('demo.settings')); })
      .then(function (settings) {
        panel.note('theme read back from the item: ' + settings.theme);
        return panel.call('storage.keys()', storage.keys());
      })
      .then(function () { return panel.call('storage.remove("demo.greeting")', storage.remove('demo.greeting')); })
      .then(function () { return panel.call('storage.getString("demo.greeting")', storage.getString('demo.greeting')); })
      .then(function (greeting) { panel.note('after the removal the greeting reads ' + greeting); });
  });
})();
