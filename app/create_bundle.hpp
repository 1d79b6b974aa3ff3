#pragma once
// Writes a new application bundle: Info.plist, config.xml (the services with their
// classes, the navigation filter at start-up, the application scheme), the files of a
// template (create_templates.hpp) with the page library, an icon and a README.
//
// The bundle is written into a temporary folder beside the destination and renamed
// into place at the end, so a failure leaves nothing behind and an existing folder is
// never written into.
#include "app/create_services.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct NewBundle {
  std::filesystem::path directory;
  std::string identifier;
  std::string name;
  std::vector<const BundleService*> services;
  std::filesystem::path templateFolder;
  std::filesystem::path pageLibrary;
  // Where the page library goes, relative to the bundle.
  std::filesystem::path libraryDestination = "www/tanwick.js";
};

// Why `identifier` is not a reverse-DNS identifier (at least two dot-separated labels
// of ASCII letters, digits and hyphens, the first starting with a letter, no label
// starting or ending with a hyphen), or absent when it is one.
std::optional<std::string> identifierProblem(const std::string& identifier);
// Why `name` cannot be an application's name (empty, or holding a line break or another
// control character), or absent. Quotes and shell characters are fine: they are escaped
// wherever the name is written.
std::optional<std::string> nameProblem(const std::string& name);

std::string infoPlistText(const NewBundle& bundle);
std::string configurationText(const NewBundle& bundle);

// Writes the bundle; absent on success, else why not (nothing is left behind).
std::optional<std::string> writeNewBundle(const NewBundle& bundle);
