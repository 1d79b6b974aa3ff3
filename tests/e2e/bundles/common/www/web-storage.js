// What a user checks first: does what the page stored come back, and only to this
// application? localStorage, IndexedDB and a cookie, each read and then set to this
// application's name.
window.webStorage = (function () {
  'use strict';

  function openDatabase() {
    return new Promise(function (resolve, reject) {
      var request = indexedDB.open('e2e', 1);
      request.onupgradeneeded = function () { request.result.createObjectStore('values'); };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error); };
    });
  }

  function databaseValue(database, value) {
    return new Promise(function (resolve, reject) {
      var transaction = database.transaction('values', value === undefined ? 'readonly' : 'readwrite');
      var store = transaction.objectStore('values');
      var request = value === undefined ? store.get('owner') : store.put(value, 'owner');
      transaction.oncomplete = function () { resolve(value === undefined ? request.result : value); };
      transaction.onerror = function () { reject(transaction.error); };
    });
  }

  function cookie() {
    var found = document.cookie.split('; ').filter(function (part) { return part.indexOf('owner=') === 0; });
    return found.length ? found[0].substring(6) : null;
  }

  return {
    // Reports "storage <localStorage> <IndexedDB> <cookie>" as found, then stores `name` in all three.
    check: function (name) {
      return openDatabase().then(function (database) {
        return databaseValue(database).then(function (stored) {
          e2e.log('storage ' + localStorage.getItem('owner') + ' ' + (stored === undefined ? null : stored) +
                  ' ' + cookie());
          localStorage.setItem('owner', name);
          document.cookie = 'owner=' + name + '; max-age=86400; path=/';
          return databaseValue(database, name);
        }).then(function () { database.close(); });
      });
    }
  };
})();
