// Native actions the page API leaves to tanwick.exec on purpose, each with the reason.
'use strict';

const DELIBERATELY_RAW = {
  'File.requestFileSystem': 'the API names filesystems by their root name; files.roots() lists every one',
  'File.readAsBinaryString': 'files.readBytes() gives the same bytes as a Uint8Array, without one character per byte',
  'File.testFileExists': 'it takes a path on disk, which the page otherwise never names; files.exists() answers for the API\'s paths',
  'File.testDirectoryExists': 'as File.testFileExists',
  'Keyboard.show': 'it only writes a log line: the page cannot open the on-screen keyboard',
  'TWKWebViewEngine.allowsBackForwardNavigationGestures': 'a setting of the web view engine, which config.xml does not map as a service',
};

module.exports = { DELIBERATELY_RAW };
