#include "app/create_templates.hpp"

#include "app/program_resources.hpp"

const std::vector<BundleTemplate>& bundleTemplates() {
  static const std::vector<BundleTemplate> templates = {
      {"plain", "console", "www/tanwick.js", findPageLibrary,
       [](const std::string& directory) { return "tanwick check " + directory + ", then tanwick run " + directory; }},
      // The library as npm's own tarball, which package.json names as file:vendor/tanwick.tgz.
      {"typescript", "console,file,notification", "vendor/tanwick.tgz", findPagePackage,
       [](const std::string& directory) {
         return "cd " + directory + " && npm ci && npm run build, then tanwick check . and tanwick dev .";
       }},
  };
  return templates;
}

const BundleTemplate* findBundleTemplateNamed(const std::string& name) {
  for (const auto& candidate : bundleTemplates())
    if (name == candidate.name) return &candidate;
  return nullptr;
}
