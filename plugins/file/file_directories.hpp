#pragma once
// The directories the file service stands on: the application's data container
// (Documents/, Library/, Library/Caches/, tmp/ under one root), the application
// bundle and the photo library. The container layout is known here and nowhere else.
#include <string>

struct TWKFileDirectories {
  // The container's own folder, holding the four below: the most a page ever reaches
  // besides the bundle.
  std::string container;
  std::string documents;
  std::string library;
  std::string caches;
  std::string temporary;
  std::string bundle;
  std::string pictures;

  // The layout under `containerRoot`, with the photo library in the user's pictures
  // folder. Symbolic links in the given paths are resolved, so that a path reached
  // through a link (a "file://" URL) still falls under the right directory.
  static TWKFileDirectories inContainer(const std::string& containerRoot, const std::string& bundlePath);

  // What a TWKFile made without directories uses: set by the host once it has the
  // application's container; until then a container under the user's data directory
  // ($XDG_DATA_HOME/tanwick/default) and the working directory as the bundle.
  static TWKFileDirectories current();
  static void setCurrent(TWKFileDirectories directories);
};
