// Makes an ImageBitmap off the main thread, as image loaders in workers do.
self.onmessage = function (event) {
  createImageBitmap(event.data).then(function (bitmap) {
    self.postMessage(bitmap, [bitmap]);
  }, function (error) {
    self.postMessage('error ' + error.name);
  });
};
