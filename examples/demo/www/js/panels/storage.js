// Storage: typed values and items in the NativeStorage key-value store. The launch count
// survives restarts of the application; the greeting is put, read and removed again.
(function () {
  'use strict';

  demo.panel('Storage', function (panel) {
    return panel.call('NativeStorage', 'getInt', ['demo.launches'])
      .then(function (launches) { return panel.call('NativeStorage', 'putInt', ['demo.launches', launches + 1]); })
      .then(function (launches) {
        panel.note('launch number ' + launches + ' of the demo (the count is kept across restarts)');
        return panel.call('NativeStorage', 'putString', ['demo.greeting', 'hello from the Storage panel']);
      })
      .then(function () { return panel.call('NativeStorage', 'getString', ['demo.greeting']); })
      .then(function () {
        return panel.call('NativeStorage', 'setItem', ['demo.settings', JSON.stringify({theme: 'dark', fontSize: 15})]);
      })
      .then(function () { return panel.call('NativeStorage', 'getItem', ['demo.settings']); })
      .then(function (item) {
        panel.note('theme read back from the item: ' + JSON.parse(item).theme);
        return panel.call('NativeStorage', 'keys', []);
      })
      .then(function () { return panel.call('NativeStorage', 'remove', ['demo.greeting']); })
      .then(function () { return panel.call('NativeStorage', 'keys', []); });
  });
})();
