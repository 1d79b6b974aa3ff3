#include "app/create_command.hpp"

#include "app/check_suggestions.hpp"
#include "app/create_bundle.hpp"
#include "app/create_templates.hpp"
#include "app/program_resources.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr int kUsageStatus = 2;

int refuse(const std::string& message, int status = 1) {
  std::fprintf(stderr, "tanwick create: %s\n", message.c_str());
  return status;
}

std::vector<std::string> splitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(',', start), text.size());
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& word : words) text += (text.empty() ? "" : ", ") + word;
  return text;
}

}  // namespace

int tanwickCreate(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0].rfind("--", 0) == 0) return refuse(kTanwickCreateUsage, kUsageStatus);
  std::map<std::string, std::optional<std::string>> options{
      {"--id", std::nullopt}, {"--name", std::nullopt}, {"--services", std::nullopt}, {"--template", std::nullopt}};
  for (size_t i = 1; i < arguments.size(); i += 2) {
    auto option = options.find(arguments[i]);
    if (option == options.end() || i + 1 >= arguments.size()) return refuse(kTanwickCreateUsage, kUsageStatus);
    option->second = arguments[i + 1];
  }
  if (!options["--id"])
    return refuse(
        "--id is missing: every application has a reverse-DNS identifier, such as "
        "org.example.app\n" +
            std::string(kTanwickCreateUsage),
        kUsageStatus);

  NewBundle bundle;
  bundle.directory = arguments[0];
  bundle.identifier = *options["--id"];
  bundle.name = options["--name"].value_or(std::filesystem::absolute(bundle.directory).lexically_normal().filename());
  if (auto problem = identifierProblem(bundle.identifier)) return refuse(*problem);
  if (auto problem = nameProblem(bundle.name)) return refuse(*problem);

  const std::string templateName = options["--template"].value_or("plain");
  const BundleTemplate* bundleTemplate = findBundleTemplateNamed(templateName);
  if (!bundleTemplate) {
    std::vector<std::string> templateNames;
    for (const auto& candidate : bundleTemplates()) templateNames.emplace_back(candidate.name);
    return refuse("there is no template \"" + templateName + "\"" + didYouMean(templateName, templateNames) +
                  " (the templates: " + joined(templateNames) + ")");
  }

  std::vector<std::string> optionNames;
  for (const auto& service : bundleServices()) optionNames.emplace_back(service.option);
  for (const auto& word : splitAtCommas(options["--services"].value_or(bundleTemplate->defaultServices))) {
    const BundleService* service = findBundleService(word);
    if (!service)
      return refuse("there is no service \"" + word + "\"" + didYouMean(word, optionNames) +
                    " (the services: " + joined(optionNames) + ")");
    if (std::find(bundle.services.begin(), bundle.services.end(), service) == bundle.services.end())
      bundle.services.push_back(service);
  }

  const auto program = runningProgram();
  auto templateFolder = findBundleTemplate(program, templateName);
  if (!templateFolder)
    return refuse("the template \"" + templateName + "\" is not installed beside " + program.string());
  const fs::path libraryName = fs::path(bundleTemplate->libraryDestination).filename();
  auto pageLibrary = bundleTemplate->findLibrary(program);
  if (!pageLibrary)
    return refuse("the page library " + libraryName.string() + " is not installed beside " + program.string());
  bundle.templateFolder = *templateFolder;
  bundle.pageLibrary = *pageLibrary;
  bundle.libraryDestination = bundleTemplate->libraryDestination;

  if (auto problem = writeNewBundle(bundle)) return refuse(*problem);
  std::printf("Created %s (%s).\n", bundle.directory.c_str(), bundle.identifier.c_str());
  std::printf("Next: %s\n", bundleTemplate->nextSteps(bundle.directory.string()).c_str());
  return 0;
}
