#pragma once
// Why a load, an evaluation or a scheme task failed.
#include <string>

namespace twk {

struct WebError {
  std::string domain;
  int code = 0;
  std::string localizedDescription;
  // The load was cancelled (a newer load replaced it, or a policy stopped it) rather
  // than failed: nothing went wrong with the page.
  bool cancelled = false;
};

}  // namespace twk
