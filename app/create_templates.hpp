#pragma once
// The templates `tanwick create --template` writes a new bundle from: plain pages that
// run as they are, or a TypeScript project that npm installs and a bundler builds into
// www/. Each takes the page library in its own form and puts it where its pages find it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct BundleTemplate {
  const char* name;
  // The services a bundle gets without --services: those the template's page calls.
  const char* defaultServices;
  // Where the page library goes, relative to the bundle.
  const char* libraryDestination;
  // The page library in the form this template takes, beside the running program.
  std::optional<std::filesystem::path> (*findLibrary)(const std::filesystem::path& program);
  // What the person does next with the new bundle in `directory`.
  std::string (*nextSteps)(const std::string& directory);
};

const std::vector<BundleTemplate>& bundleTemplates();

// The template called `name`, or null.
const BundleTemplate* findBundleTemplateNamed(const std::string& name);
