// A page's fetch() of one file of 10, 50 and 100 MiB from its web folder, three ways on real
// WebKitGTK views in the same run:
//   (i)   through the application scheme, as the host serves it;
//   (ii)  from a file: page, the same file by its file: URL: the baseline;
//   (iii) through a bare custom scheme of WebKitGTK (a stream over the file, none of our
//         code): the floor of any scheme handler;
//   (iv)  the same file in the file service's persistent folder, by its twkfile URL, from
//         the application's page.
// For each: MiB/s, the ratio to (ii), the CPU time of this process (where every scheme
// handler runs) and of the whole process tree, and the peak resident memory one 50 MiB
// and one 100 MiB transfer add to this process. Figures are printed, never asserted.
// Needs a display: without one the program runs itself again under xvfb-run.
#include "bench/web_bench_support.hpp"
#include "plugins/file/file_directories.hpp"
#include "plugins/file/file_plugin.hpp"
#include "plugins/file/filesystem_url_scheme_handler.hpp"
#include "webview/web_view_engine.hpp"

#include <sys/resource.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace twk::bench;

namespace {

constexpr Size kSizes[] = {{10, 5}, {50, 3}, {100, 3}};

// The page reports {ms, size} of the fetch it timed, or {error}, on the "bench" channel.
const char* kPage = R"(<!doctype html><title>bench</title><script>
function report(value) { window.webkit.messageHandlers.bench.postMessage(value); }
function fetchFile(name) {
  var start = performance.now();
  fetch(name, {cache: 'no-store'}).then(function (response) { return response.arrayBuffer(); }).then(
      function (buffer) { report({ms: performance.now() - start, size: buffer.byteLength}); },
      function (error) { report({error: String(error)}); });
}
</script><p>bench</p>)";

// The bare scheme: each request answered with a stream over the file of the web folder,
// the way WebKitGTK's documentation shows it.
constexpr const char* kBareScheme = "bare";

void answerBareRequest(WebKitURISchemeRequest* request, gpointer www) {
  const fs::path file = *static_cast<fs::path*>(www) / fs::path(webkit_uri_scheme_request_get_path(request)).filename();
  g_autoptr(GFile) gfile = g_file_new_for_path(file.c_str());
  g_autoptr(GError) error = nullptr;
  g_autoptr(GFileInputStream) stream = g_file_read(gfile, nullptr, &error);
  if (!stream) return webkit_uri_scheme_request_finish_error(request, error);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(G_INPUT_STREAM(stream), static_cast<gint64>(fs::file_size(file)));
  webkit_uri_scheme_response_set_content_type(response,
                                              file.extension() == ".html" ? "text/html" : "application/octet-stream");
  webkit_uri_scheme_request_finish_with_response(request, response);
}

double processCPUMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Sample {
  double ms = 0;
  double processCPUms = 0;
  double treeCPUms = 0;
};

// One fetch of the page; what went wrong is printed when it failed or moved a size other
// than the file's.
struct Way {
  const char* name;
  std::function<std::optional<Json>(const std::string&)> run;
  // Where the page finds the files: beside it, or at a URL of their own.
  std::string prefix = "";
};

std::optional<Sample> fetchOnce(const Way& way, const std::string& file, std::uint64_t size) {
  const std::string name = way.prefix + file;
  const auto& run = way.run;
  const double process = processCPUMilliseconds();
  const double tree = processTreeCPUSeconds();
  const auto figure = run("fetchFile('" + name + "')");
  Sample sample{0, processCPUMilliseconds() - process, (processTreeCPUSeconds() - tree) * 1000};
  if (!figure || !figure->contains("ms") || figure->value("size", Json()) != size) {
    std::printf("    fetch of %s failed: %s\n", name.c_str(), figure ? figure->dump().c_str() : "no answer");
    return std::nullopt;
  }
  sample.ms = figure->at("ms").get<double>();
  return sample;
}

void figures(const std::vector<Way>& ways) {
  std::printf(
      "fetch() of a web folder's file (medians; MiB/s, ratio to the file: page, ms CPU of this process and of\n"
      "the whole process tree)\n");
  std::printf("    %-7s %-28s %9s %7s %10s %10s\n", "size", "way", "MiB/s", "ratio", "CPU ours", "CPU all");
  for (const auto& [mebibytes, rounds] : kSizes) {
    const std::uint64_t size = mebibytes * kMiB;
    const std::string name = "data-" + std::to_string(mebibytes) + ".bin";
    for (const auto& way : ways) fetchOnce(way, name, size);  // warm-up: caches, processes
    std::map<std::string, std::vector<double>> wall, ours, all;
    for (int round = 0; round < rounds; ++round) {
      for (const auto& way : ways) {
        if (auto sample = fetchOnce(way, name, size)) {
          wall[way.name].push_back(sample->ms);
          ours[way.name].push_back(sample->processCPUms);
          all[way.name].push_back(sample->treeCPUms);
        }
      }
    }
    const std::string baseline = ways[1].name;
    for (const auto& way : ways) {
      if (wall[way.name].empty() || wall[baseline].empty()) continue;
      std::printf("    %3llu MiB %-28s %9.1f %7.2f %10.0f %10.0f\n", static_cast<unsigned long long>(mebibytes),
                  way.name, mebibytes / (median(wall[way.name]) / 1000),
                  median(wall[baseline]) / median(wall[way.name]), median(ours[way.name]), median(all[way.name]));
    }
  }
  std::printf("    peak resident memory one fetch adds to this process, against the file's size:\n");
  for (const std::uint64_t mebibytes : {50, 100}) {
    const std::string name = "data-" + std::to_string(mebibytes) + ".bin";
    for (const auto& way : ways) {
      auto growth = peakGrowthOf([&] { return fetchOnce(way, name, mebibytes * kMiB).has_value(); });
      if (!growth) {
        std::printf("      %3llu MiB %-28s not measured\n", static_cast<unsigned long long>(mebibytes), way.name);
        continue;
      }
      std::printf("      %3llu MiB %-28s %8.1f MiB  %5.2f x the file\n", static_cast<unsigned long long>(mebibytes),
                  way.name, growth->thisProcess / kMiB, growth->thisProcess / (mebibytes * kMiB));
    }
  }
}

}  // namespace

int main(int, char** argv) {
  if (!startWebBackends(argv)) return 1;

  const fs::path root = fs::temp_directory_path() / ("twk-scheme-fetch-bench-" + std::to_string(getpid()));
  const fs::path bundle = root / "bundle";
  fs::path www = bundle / "www";
  fs::create_directories(www);
  std::ofstream(www / "index.html") << kPage;
  // The same files in the file service's persistent folder, served as the program serves them.
  const auto directories = TWKFileDirectories::inContainer((root / "container").string(), bundle.string());
  fs::create_directories(directories.documents);
  for (const auto& [mebibytes, rounds] : kSizes) {
    const std::string name = "data-" + std::to_string(mebibytes) + ".bin";
    writeLetters(www / name, mebibytes * kMiB);
    fs::copy_file(www / name, fs::path(directories.documents) / name);
  }
  TWKFileDirectories::setCurrent(directories);
  TWKWebViewEngine::registerURLSchemeHandler("twkfile", std::make_shared<TWKFilesystemURLSchemeHandler>());

  {
    BridgeView application(bundle, {{"scheme", "app"}}, {{"File", std::make_shared<TWKFile>()}});
    WebKitWebContext* fileContext = webkit_web_context_new();
    webkit_web_context_add_path_to_sandbox(fileContext, bundle.c_str(), TRUE);
    BarePage filePage(fileContext, "file://" + (www / "index.html").string());
    WebKitWebContext* bareContext = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(bareContext, kBareScheme, answerBareRequest, &www, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(bareContext);
    webkit_security_manager_register_uri_scheme_as_secure(security, kBareScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kBareScheme);
    BarePage barePage(bareContext, std::string(kBareScheme) + "://localhost/index.html");
    if (!waitFor([&] { return application.loaded() && filePage.loaded() && barePage.loaded(); }, 60)) {
      std::puts("The pages did not load.");
      return 1;
    }
    figures({
        {"(i) application scheme", [&](const std::string& s) { return application.run(s); }},
        {"(ii) file: page (baseline)", [&](const std::string& s) { return filePage.run(s); }},
        {"(iii) bare WebKitGTK scheme", [&](const std::string& s) { return barePage.run(s); }},
        {"(iv) twkfile URL", [&](const std::string& s) { return application.run(s); },
         "twkfile://localhost/persistent/"},
    });
  }
  fs::remove_all(root);
  return 0;
}
