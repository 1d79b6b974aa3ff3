#include "platform/foundation/user_defaults.hpp"

#include "platform/foundation/log.hpp"
#include "platform/foundation/user_defaults_test_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

namespace twk {
namespace {

// Typed number and boolean reads give zero or false for a missing key, so objectForKey is the read
// that tells it from a stored 0 or false.
TEST_F(UserDefaultsTest, MissingKeysReadAsThePlatformDefaults) {
  auto defaults = UserDefaults::standardUserDefaults();
  EXPECT_FALSE(defaults->objectForKey("missing"));
  EXPECT_FALSE(defaults->boolForKey("missing"));
  EXPECT_EQ(defaults->integerForKey("missing"), 0);
  EXPECT_EQ(defaults->doubleForKey("missing"), 0.0);
  EXPECT_FALSE(defaults->stringForKey("missing"));
  EXPECT_FALSE(defaults->arrayForKey("missing"));
  EXPECT_FALSE(defaults->dictionaryForKey("missing"));
}

TEST_F(UserDefaultsTest, TypedValuesKeepTheirTypeAcrossReopening) {
  // The rows reach every storage kind. The largest unsigned number exceeds the signed range and
  // travels as JSON text, while infinity, which JSON cannot write, is kept as a double. The array
  // and the object are read below as values[10] and values[11], so new rows belong after them.
  const std::pair<std::string, Json> values[] = {
      {"bool", true},
      {"false", false},
      {"integer", -42},
      {"smallest", std::numeric_limits<std::int64_t>::min()},
      {"largest unsigned", std::numeric_limits<std::uint64_t>::max()},
      {"double", 0.1 + 0.2},
      {"whole double", 2.0},
      {"infinity", std::numeric_limits<double>::infinity()},
      {"string", "text"},
      {"empty string", ""},
      {"array", Json::array({1, "two", 3.5, nullptr, Json::array({true})})},
      {"object", Json::object({{"nested", Json::object({{"k", "v"}})}, {"n", 1}})},
      {"empty object", Json::object()},
      {"bytes", Json::binary({0, 1, 2, 255})},
      {"empty bytes", Json::binary({})},
  };
  {
    // The block releases this handle before the store is reopened.
    auto defaults = UserDefaults::standardUserDefaults();
    for (const auto& [key, value] : values) ASSERT_TRUE(defaults->setObject(value, key));
    ASSERT_TRUE(defaults->setBool(true, "setBool"));
    ASSERT_TRUE(defaults->setInteger(7, "setInteger"));
    ASSERT_TRUE(defaults->setDouble(7.0, "setDouble"));
    EXPECT_TRUE(defaults->synchronize());
  }
  auto defaults = reopenStandard();
  for (const auto& [key, value] : values) {
    SCOPED_TRACE(key);
    auto stored = defaults->objectForKey(key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, value);
    // Checked apart from equality because Json compares 2 and 2.0 as equal; a double that came
    // back as an integer would pass the line above.
    EXPECT_EQ(stored->type(), value.type());
  }
  EXPECT_EQ(*defaults->objectForKey("setBool"), Json(true));
  EXPECT_TRUE(defaults->objectForKey("setInteger")->is_number_integer());
  // 7.0 has no fraction, so only the stored kind can keep it a double.
  EXPECT_TRUE(defaults->objectForKey("setDouble")->is_number_float());
  EXPECT_EQ(defaults->arrayForKey("array"), values[10].second);
  // A value of the wrong container type reads as missing and is not converted.
  EXPECT_FALSE(defaults->arrayForKey("object"));
  EXPECT_EQ(defaults->dictionaryForKey("object"), values[11].second);
  EXPECT_TRUE(std::filesystem::exists(standardFile()));
}

// Reads convert between types: any text form of 5 is "5", the text "12" reads as 12 or 12.0, and a
// number other than zero is true.
TEST_F(UserDefaultsTest, TypedReadsConvertStoredValues) {
  auto defaults = UserDefaults::standardUserDefaults();
  ASSERT_TRUE(defaults->setInteger(5, "n"));
  ASSERT_TRUE(defaults->setObject("12", "numeric text"));
  ASSERT_TRUE(defaults->setObject("YES", "yes text"));
  ASSERT_TRUE(defaults->setDouble(2.5, "d"));
  EXPECT_EQ(defaults->stringForKey("n"), "5");
  EXPECT_TRUE(defaults->boolForKey("n"));
  EXPECT_EQ(defaults->integerForKey("numeric text"), 12);
  EXPECT_EQ(defaults->doubleForKey("numeric text"), 12.0);
  EXPECT_TRUE(defaults->boolForKey("yes text"));
  // The fraction is cut off, so 2.5 reads as 2.
  EXPECT_EQ(defaults->integerForKey("d"), 2);
  EXPECT_EQ(defaults->stringForKey("d"), "2.5");
}

TEST_F(UserDefaultsTest, AwkwardKeysAndValuesAreKeptExactly) {
  // Bytes 1 to 255 in order are not valid UTF-8. They survive because a plain text is bound as it
  // is; inside JSON text the encoder would replace the invalid bytes.
  std::string binaryLooking;
  for (int byte = 1; byte < 256; ++byte) binaryLooking.push_back(static_cast<char>(byte));
  // Used as key and as value. Both reach SQLite as bound parameters, so the quote does not end a
  // literal and the table remains.
  const std::string injection = "'); DROP TABLE preferences; --";
  // The long value is 1048576 + 3 characters, and its "end" shows up any truncation. The last row
  // would change if a value were ever used as a format string.
  const std::pair<std::string, std::string> entries[] = {
      {"quote\"d 'key'", "value with \"double\" and 'single' quotes"},
      {injection, injection},
      {"naïve — 日本語 🎉", "ünïcödé ✓ 𝄞"},
      {binaryLooking, binaryLooking},
      {"long", std::string(1 << 20, 'x') + "end"},
      {"", "empty key"},
      {"line\nbreak\ttab", "%s %@ %d \\ \\0"},
  };
  {
    auto defaults = UserDefaults::standardUserDefaults();
    for (const auto& [key, value] : entries) ASSERT_TRUE(defaults->setObject(value, key));
    ASSERT_TRUE(defaults->synchronize());
  }
  auto defaults = reopenStandard();
  for (const auto& [key, value] : entries) {
    // Shortened so that a failure does not print the 255-byte key in full.
    SCOPED_TRACE(key.size() < 40 ? key : key.substr(0, 40));
    EXPECT_EQ(defaults->stringForKey(key), value);
  }
  // Equal counts show that no two keys were merged and that no extra key was stored.
  EXPECT_EQ(defaults->dictionaryRepresentation().size(), std::size(entries));
}

TEST_F(UserDefaultsTest, RemovingAndClearing) {
  auto defaults = UserDefaults::standardUserDefaults();
  ASSERT_TRUE(defaults->setObject("a", "first"));
  ASSERT_TRUE(defaults->setObject("b", "second"));
  ASSERT_TRUE(defaults->removeObjectForKey("first"));
  // Removing a key that is not there counts as success, since the outcome is the one asked for.
  ASSERT_TRUE(defaults->removeObjectForKey("never stored"));
  EXPECT_TRUE(defaults->synchronize());
  EXPECT_EQ(defaults->dictionaryRepresentation(), Json::object({{"second", "b"}}));
  // canStore refuses null, yet this call succeeds: setting null removes the key.
  ASSERT_TRUE(defaults->setObject(nullptr, "second"));
  EXPECT_FALSE(defaults->objectForKey("second"));

  // Gives the clearing below something to remove, as the store is empty at this point.
  ASSERT_TRUE(defaults->setObject("c", "third"));
  ASSERT_TRUE(defaults->removePersistentDomainForName(kApplication));
  EXPECT_TRUE(defaults->synchronize());
  EXPECT_EQ(reopenStandard()->dictionaryRepresentation(), Json::object());
}

TEST_F(UserDefaultsTest, UnstorableValuesAreRefusedAndChangeNothing) {
  auto defaults = UserDefaults::standardUserDefaults();
  ASSERT_TRUE(defaults->setObject("kept", "key"));
  LogCapture capture;
  EXPECT_FALSE(defaults->setDouble(std::numeric_limits<double>::quiet_NaN(), "key"));
  // Bytes can be stored by themselves as a blob, but an array becomes JSON text, which has no form
  // for bytes.
  EXPECT_FALSE(defaults->setObject(Json::array({Json::binary({1})}), "key"));
  EXPECT_EQ(capture.count("UserDefaults: refused a value for key that the store cannot keep"), 2u);
  EXPECT_EQ(defaults->stringForKey("key"), "kept");
  // A refused value never reaches the file, so it does not count as a failed write and synchronize
  // still succeeds.
  EXPECT_TRUE(defaults->synchronize());
}

TEST_F(UserDefaultsTest, SeveralValuesSetTogetherAreRefusedOneByOne) {
  auto defaults = UserDefaults::standardUserDefaults();
  ASSERT_TRUE(defaults->setObject("gone", "removed"));
  LogCapture capture;
  const auto results = defaults->setObjects(
      {{"a", 1}, {"nan", std::numeric_limits<double>::quiet_NaN()}, {"removed", nullptr}, {"b", "x"}, {"a", 2}});
  ASSERT_EQ(results.size(), 5u);
  const std::vector<bool> stored = {bool(results[0]), bool(results[1]), bool(results[2]), bool(results[3]),
                                    bool(results[4])};
  EXPECT_EQ(stored, (std::vector<bool>{true, false, true, true, true}));
  EXPECT_EQ(results[1].error(), UserDefaultsError::ValueRefused);
  UserDefaults::resetStandardUserDefaults();
  EXPECT_EQ(UserDefaults::standardUserDefaults()->dictionaryRepresentation(), (Json{{"a", 2}, {"b", "x"}}))
      << "later values of a key win and the refused one is not kept";
}

TEST_F(UserDefaultsTest, RegisteredDefaultsFillInForMissingKeysOnly) {
  auto defaults = UserDefaults::standardUserDefaults();
  defaults->registerDefaults({{"volume", 5}, {"theme", "dark"}});
  // The second registration replaces "volume" and leaves "theme" from the first, as the combined
  // dictionary below shows.
  defaults->registerDefaults({{"volume", 7}});
  EXPECT_EQ(defaults->integerForKey("volume"), 7);
  ASSERT_TRUE(defaults->setInteger(9, "volume"));
  EXPECT_EQ(defaults->integerForKey("volume"), 9);
  // The dictionary merges both layers: the stored 9 hides the registered 7, and "theme" comes from
  // the registered values alone.
  EXPECT_EQ(defaults->dictionaryRepresentation(), Json::object({{"volume", 9}, {"theme", "dark"}}));
  ASSERT_TRUE(defaults->removeObjectForKey("volume"));
  // Removing the stored 9 uncovers the registered 7 again.
  EXPECT_EQ(defaults->integerForKey("volume"), 7);
  // Registered values are never written.
  defaults.reset();
  EXPECT_EQ(reopenStandard()->dictionaryRepresentation(), Json::object());
}

// Handles are compared as pointers: asking twice for a domain must give the same object, so that
// two stores do not work on one file.
TEST_F(UserDefaultsTest, EveryHandleOfADomainIsOneStore) {
  auto standard = UserDefaults::standardUserDefaults();
  EXPECT_EQ(UserDefaults::standardUserDefaults(), standard);
  auto suite = UserDefaults::initWithSuiteName("group.example.shared");
  EXPECT_EQ(UserDefaults::initWithSuiteName("group.example.shared"), suite);
  EXPECT_NE(suite, standard);
  EXPECT_EQ(suite->domainName(), "group.example.shared");
  EXPECT_EQ(standard->domainName(), kApplication);
  // An empty suite name gives no store, so callers have to check for null.
  EXPECT_EQ(UserDefaults::initWithSuiteName(""), nullptr);
}

TEST_F(UserDefaultsTest, SuitesAreSharedBetweenApplicationsAndApartFromTheirStores) {
  {
    auto suite = UserDefaults::initWithSuiteName("group.example.shared");
    ASSERT_TRUE(suite->setObject("from the first application", "note"));
    ASSERT_TRUE(UserDefaults::standardUserDefaults()->setObject("private", "note"));
  }
  // From here standardUserDefaults() means another application's domain, while the suite's path
  // holds no application name and stays the same.
  UserDefaults::setApplicationIdentifier("org.example.other");
  EXPECT_FALSE(UserDefaults::standardUserDefaults()->objectForKey("note"));
  auto suite = UserDefaults::initWithSuiteName("group.example.shared");
  EXPECT_EQ(suite->stringForKey("note"), "from the first application");
  EXPECT_TRUE(std::filesystem::exists(root_ / "tanwick" / "groups" / "group.example.shared" / "Library" /
                                      "Preferences" / "group.example.shared.sqlite"));
}

TEST_F(UserDefaultsTest, SuiteNamesCannotLeaveTheGroupsFolder) {
  const std::filesystem::path groups = root_ / "tanwick" / "groups";
  // Each name would climb out of the groups folder, or replace it, if it were joined to the path
  // unchanged.
  for (const std::string name : {"..", ".", "../../escape", "/absolute", "a/../../b"}) {
    SCOPED_TRACE(name);
    auto suite = UserDefaults::initWithSuiteName(name);
    // A value is stored so that there is a database file for the search below to find.
    ASSERT_TRUE(suite->setObject("v", "k"));
    EXPECT_TRUE(suite->synchronize());
  }
  size_t databases = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
    if (entry.path().extension() != ".sqlite") continue;
    ++databases;
    const auto relative = entry.path().lexically_relative(groups);
    // A path outside the groups folder gives a relative path that starts with "..", or an empty
    // one when the two cannot be related.
    EXPECT_FALSE(relative.empty() || *relative.begin() == "..") << entry.path();
    // The four parts are the suite's folder, Library, Preferences and the file. A slash kept from
    // a name would add more.
    EXPECT_EQ(std::distance(relative.begin(), relative.end()), 4) << entry.path();
  }
  // Five names must give five files; fewer would mean that two suites share one store.
  EXPECT_EQ(databases, 5u);
}

TEST_F(UserDefaultsTest, RemovingAPersistentDomainClearsOnlyThatDomain) {
  auto standard = UserDefaults::standardUserDefaults();
  auto suite = UserDefaults::initWithSuiteName("group.example.shared");
  ASSERT_TRUE(standard->setObject("s", "standard key"));
  ASSERT_TRUE(suite->setObject("g", "suite key"));

  ASSERT_TRUE(suite->removePersistentDomainForName("group.example.shared"));
  EXPECT_EQ(suite->dictionaryRepresentation(), Json::object());
  EXPECT_EQ(standard->stringForKey("standard key"), "s");

  // The clearing above emptied the suite, so the key is stored again to show that the next removal
  // leaves it alone.
  ASSERT_TRUE(suite->setObject("g", "suite key"));
  // Asked of the suite, the application's domain is the one removed.
  ASSERT_TRUE(suite->removePersistentDomainForName(kApplication));
  // The name passed decides which domain is cleared, not the handle it was asked of, and the open
  // standard handle sees the change at once.
  EXPECT_EQ(standard->dictionaryRepresentation(), Json::object());
  EXPECT_EQ(suite->stringForKey("suite key"), "g");
}

}  // namespace
}  // namespace twk
