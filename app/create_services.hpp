#pragma once
// The services `tanwick create --services` can put into a new bundle: the name a
// person types, the feature name the page calls, the class that serves it, whether it
// loads at start-up, and a line for the bundle's README.
#include <string>
#include <vector>

struct BundleService {
  const char* option;
  const char* feature;
  const char* className;
  bool loadsAtStartup;
  const char* summary;
};

const std::vector<BundleService>& bundleServices();

// The navigation filter every bundle gets: the start page is served through the
// application scheme, which only the filter lets the page reach.
const BundleService& navigationFilterService();

// The service of `option` (letter case ignored; the feature name is accepted too), or null.
const BundleService* findBundleService(const std::string& option);
