#include "plugins/file/file_plugin_road.hpp"

#include "plugins/file/file_plugin_test_fixture.hpp"

namespace {

// A host whose plug-ins are the ones it was given, by service name.
class HostOfPlugins : public twk::testing::RecordingCommandDelegate {
 public:
  std::shared_ptr<TWKPlugin> getCommandInstance(const std::string& name) override {
    auto found = plugins.find(name);
    return found == plugins.end() ? nullptr : found->second;
  }
  std::map<std::string, std::shared_ptr<TWKPlugin>> plugins;
};

using FilePluginRoadTest = FilePluginTest;

TEST_F(FilePluginRoadTest, FindsTheFilePluginByItsServiceNameOnly) {
  start();
  EXPECT_EQ(twk::filePlugin(nullptr), nullptr);
  auto host = std::make_shared<HostOfPlugins>();
  EXPECT_EQ(twk::filePlugin(host), nullptr) << "a host without the File service";
  host->plugins["Files"] = plugin;
  host->plugins["Capture"] = std::make_shared<TWKPlugin>("TWKOther");
  EXPECT_EQ(twk::filePlugin(host), nullptr) << "only the service name \"File\" counts";
  host->plugins["File"] = std::make_shared<TWKPlugin>("TWKOther");
  EXPECT_EQ(twk::filePlugin(host), nullptr) << "a plug-in under that name that is not the File plug-in";
  host->plugins["File"] = plugin;
  EXPECT_EQ(twk::filePlugin(host), plugin);
}

TEST_F(FilePluginRoadTest, MapsTheFileServiceURLFormsToPaths) {
  start();
  const std::string docs = "/the/documents";
  struct Case {
    std::string url;
    twk::FileURLForm form;
    std::optional<std::string> path;
  };
  const std::vector<Case> cases = {
      {"documents://song.mp3", twk::FileURLForm::Documents, docs + "/song.mp3"},
      {"documents://a/b.wav", twk::FileURLForm::Documents, docs + "/a/b.wav"},
      {"documents://", twk::FileURLForm::Documents, docs + "/"},
      {url("library-nosync", "/x.txt"), twk::FileURLForm::Twkfile, container + "/Library/NoCloud/x.txt"},
      {url("persistent", "/a%20b.txt"), twk::FileURLForm::Twkfile, documents("a b.txt")},
      {url("temporary", "/clip.wav"), twk::FileURLForm::Twkfile, container + "/tmp/clip.wav"},
      {url("nosuch", "/x"), twk::FileURLForm::Twkfile, std::nullopt},
      {"twkfile:persistent/x", twk::FileURLForm::None, std::nullopt},
      {"Documents://x", twk::FileURLForm::None, std::nullopt},
      {"file:///tmp/x", twk::FileURLForm::None, std::nullopt},
      {"https://example.org/a.mp3", twk::FileURLForm::None, std::nullopt},
      {"/tmp/a.mp3", twk::FileURLForm::None, std::nullopt},
      {"", twk::FileURLForm::None, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(twk::fileURLForm(c.url), c.form) << c.url;
    EXPECT_EQ(twk::pathForFileURL(c.url, plugin.get(), docs), c.path) << c.url;
    EXPECT_EQ(twk::pathForTwkfileURL(c.url, plugin.get()), c.form == twk::FileURLForm::Twkfile ? c.path : std::nullopt)
        << c.url << ": only twkfile URLs, for a plug-in that takes no documents:// URLs";
  }
  EXPECT_EQ(twk::pathForTwkfileURL(url("persistent", "/x"), nullptr), std::nullopt);
  EXPECT_EQ(twk::pathForFileURL(url("persistent", "/x"), nullptr, docs), std::nullopt)
      << "without the File plug-in no twkfile URL names a path";
  EXPECT_EQ(twk::pathForFileURL("documents://x", nullptr, docs), docs + "/x")
      << "the documents folder needs no plug-in";
}

}  // namespace
