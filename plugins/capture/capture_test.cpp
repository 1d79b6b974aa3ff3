/*
 * Tests the camera commands, the format query and the mode report against a headless camera, a
 * real temporary folder and a test host. Most tests send a command, act on the picker it put up,
 * run the loop until idle and compare the callbacks from answers(), which returns only those that
 * came since the last call. In failure(id, status, code) the status is 9 for a general error or 6
 * for an I/O error, and the code is a TWKCaptureError value. Library copies are written on the
 * background queue, so tests that look at them wait for that queue as well as the loop.
 */
#include "plugins/capture/capture_test_fixture.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Read in binary so the bytes compare exactly; a file that cannot be opened gives an empty string,
// which fails the comparison instead of throwing.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the camera reports for a photo: a picture in memory and no file path.
twk::PickedMedia imageOf(double width, double height) {
  return {twk::kUTTypeImage, std::make_shared<twk::HeadlessCapturedImage>(twk::Size{width, height}), std::nullopt};
}

TEST_F(CaptureTest, PhotoIsStoredAsNextFreeJpegAndDescribedWithItsTwkfileUrl) {
  // The three photos in this test pass null, an empty dictionary and no options at all;
  // captureImage takes each of them.
  send("captureImage", Json::array({nullptr}), "Photo1");
  ASSERT_EQ(capture->pickers.size(), 1u);
  EXPECT_EQ(capture->pickers[0]->configuration().mediaTypes, std::vector<std::string>{twk::kUTTypeImage});
  // The command stays open for as long as the camera screen is up.
  EXPECT_TRUE(answers().empty());
  capture->pickers[0]->pick(imageOf(640, 480));
  loop->runUntilIdle();

  auto answered = answers();
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0].status, 1);
  EXPECT_TRUE(capture->pickers[0]->dismissed());
  const Json& photo = answered[0].message.at(0);
  EXPECT_EQ(photo["name"], "photo_001.jpg");
  EXPECT_EQ(photo["fullPath"], temporary("photo_001.jpg"));
  EXPECT_EQ(photo["localURL"], "twkfile://localhost/temporary/photo_001.jpg");
  EXPECT_EQ(photo["type"], "image/jpeg");
  // The headless picture encodes to the text "jpeg 0.50", which is nine bytes long.
  EXPECT_EQ(photo["size"], 9);
  // The date must be in milliseconds: one in seconds would be near 1.7e9 and fail this bound.
  EXPECT_GT(photo["lastModifiedDate"].get<double>(), 1.6e12);
  EXPECT_EQ(contents(temporary("photo_001.jpg")), "jpeg 0.50");
  EXPECT_EQ(plugin->pickerController(), nullptr);

  send("captureImage", Json::array({Json::object()}), "Photo2");
  capture->pickers[1]->pick(imageOf(640, 480));
  loop->runUntilIdle();
  EXPECT_EQ(answers().at(0).message.at(0)["name"], "photo_002.jpg");

  // The second photo stays, so the third shows that the lowest free number is taken, not the one
  // after the highest.
  std::filesystem::remove(temporary("photo_001.jpg"));
  send("captureImage", Json::array(), "Photo3");
  capture->pickers[2]->pick(imageOf(640, 480));
  loop->runUntilIdle();
  EXPECT_EQ(answers().at(0).message.at(0)["name"], "photo_001.jpg");

  // Each photo also went to the photo library, under names of its own there.
  twk::BackgroundQueue::shared().waitUntilIdle();
  // Three names here against two files in the temporary folder: the library numbers its pictures
  // without regard to the names used there.
  for (const char* name : {"photo_001.jpg", "photo_002.jpg", "photo_003.jpg"}) {
    EXPECT_EQ(contents(temp / (std::string("Pictures/") + name)), "jpeg 0.50") << name;
  }
}

TEST_F(CaptureTest, APhotoTheLibraryCannotTakeIsStillAnswered) {
  // A plain file at the library's path makes adding a picture fail while the temporary folder
  // still works.
  std::ofstream(temp / "Pictures") << "a file where the library's folder should be";
  send("captureImage", Json::array());
  capture->pickers[0]->pick(imageOf(640, 480));
  loop->runUntilIdle();
  ASSERT_EQ(answers().at(0).status, 1);
  // The log line comes from the background queue, so the log is read only after that queue has
  // finished.
  twk::BackgroundQueue::shared().waitUntilIdle();
  const auto lines = log.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.starts_with("Could not add the photo to the photo library: ");
                          }),
            1);
}

TEST_F(CaptureTest, PickerAskingForPngStoresPngDataUnderTheJpegName) {
  send("captureImage", Json::array());
  // The command itself sets only the callback id, so the wanted type is put on the picker
  // directly, after the send that creates it and before the pick that reads it.
  plugin->pickerController()->mimeType = "image/png";
  capture->pickers[0]->pick(imageOf(8, 8));
  loop->runUntilIdle();
  const auto answered = answers();
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0].message.at(0)["name"], "photo_001.jpg");
  // The type is looked up from the file name, so it follows the .jpg ending and not the PNG data.
  EXPECT_EQ(answered[0].message.at(0)["type"], "image/jpeg");
  EXPECT_EQ(contents(temporary("photo_001.jpg")), "png");
  twk::BackgroundQueue::shared().waitUntilIdle();
  EXPECT_EQ(contents(temp / "Pictures/photo_001.png"), "png") << "the library names it by its data";
}

// Every way a camera screen can end without usable media, with the code expected for each. All go
// through captureImage, even the movie case, because the handler judges what was delivered.
TEST_F(CaptureTest, PhotoPickerEndingsAnswerTheirCodes) {
  struct Case {
    const char* name;
    std::function<void(twk::HeadlessCameraPicker&)> act;
    TWKPageCallback expected;
  };
  const std::vector<Case> cases{
      {"cancel", [](auto& picker) { picker.cancel(); }, failure("Capture1", 9, 3)},
      {"no image",
       [](auto& picker) {
         picker.pick({twk::kUTTypeImage, nullptr, std::nullopt});
       },
       failure("Capture1", 9, 0)},
      {"other media type",
       [](auto& picker) {
         picker.pick({"public.audio", nullptr, "/tmp/x.m4a"});
       },
       failure("Capture1", 9, 0)},
      {"movie without path",
       [](auto& picker) {
         picker.pick({twk::kUTTypeMovie, nullptr, std::nullopt});
       },
       failure("Capture1", 9, 0)},
  };
  for (const auto& testCase : cases) {
    send("captureImage", Json::array({Json::object()}));
    // Each case opens a screen of its own, which works only because the case before it left no
    // picker behind.
    auto picker = capture->pickers.back();
    testCase.act(*picker);
    loop->runUntilIdle();
    EXPECT_EQ(answers(), std::vector<TWKPageCallback>{testCase.expected}) << testCase.name;
    EXPECT_TRUE(picker->dismissed()) << testCase.name;
    EXPECT_EQ(plugin->pickerController(), nullptr) << testCase.name;
  }
  // None of these endings may leave a photo in the temporary folder.
  EXPECT_FALSE(std::filesystem::exists(temporary("photo_001.jpg")));
}

TEST_F(CaptureTest, PhotoThatCannotBeSavedAnswersIoErrorAndLeavesNoFile) {
  // An image that cannot be encoded, then a temporary folder that is gone.
  send("captureImage", Json::array());
  auto unencodable = std::make_shared<twk::HeadlessCapturedImage>(twk::Size{10, 10});
  unencodable->failEncoding();
  // Encoding fails before anything is written, yet the status is the same I/O error as for a
  // failed write.
  capture->pickers[0]->pick({twk::kUTTypeImage, unencodable, std::nullopt});
  loop->runUntilIdle();
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{failure("Capture1", 6, 0)});
  EXPECT_TRUE(log.contains("Error saving image: The picture cannot be encoded."));

  // With the folder gone the first name still looks free, so the failure has to come from the
  // write itself.
  std::filesystem::remove_all(directories.temporary);
  send("captureImage", Json::array());
  capture->pickers[1]->pick(imageOf(10, 10));
  loop->runUntilIdle();
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{failure("Capture1", 6, 0)});
  const auto lines = log.lines();
  // One line from each of the two failures, as the log is not cleared between them.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.rfind("Error saving image: ", 0) == 0; }),
            2);
  // A failed write must not bring the folder back.
  EXPECT_FALSE(std::filesystem::exists(directories.temporary));
}

TEST_F(CaptureTest, WithoutCameraImageAndVideoAreNotSupportedAndModesAreNull) {
  // With no media types left the headless device counts as having no camera at all.
  capture->cameraMediaTypes.clear();
  send("captureImage", Json::array(), "Photo");
  send("captureVideo", Json::array({Json{{"duration", 3}}}), "Movie");
  EXPECT_EQ(answers(), (std::vector<TWKPageCallback>{failure("Photo", 9, 20), failure("Movie", 9, 20)}));
  EXPECT_TRUE(log.contains("Capture.imageCapture: camera not available."));
  EXPECT_TRUE(log.contains("Capture.captureVideo: video mode not available."));
  EXPECT_TRUE(capture->pickers.empty());

  send("getMediaModes", Json::array(), "Modes");
  // The modes arrive as a script in the page, so the command's callback gets nothing.
  EXPECT_TRUE(answers().empty());
  const auto scripts = host->engine()->evaluatedScripts();
  ASSERT_EQ(scripts.size(), 1u);
  const std::string prefix = "navigator.device.capture.setSupportedModes(";
  ASSERT_EQ(scripts[0].rfind(prefix, 0), 0u) << scripts[0];
  // Cuts off the call's opening text and its last two characters, ");", which leaves the JSON
  // argument; those two characters are checked separately below.
  const Json modes = Json::parse(scripts[0].substr(prefix.size(), scripts[0].size() - prefix.size() - 2));
  EXPECT_EQ(modes, (Json{{"image", nullptr}, {"video", nullptr}, {"audio", nullptr}}));
  EXPECT_EQ(scripts[0].substr(scripts[0].size() - 2), ");");
}

TEST_F(CaptureTest, MediaModesNameTheCameraTypes) {
  send("getMediaModes", Json::array());
  const auto script = host->engine()->evaluatedScripts().at(0);
  const std::string prefix = "navigator.device.capture.setSupportedModes(";
  const Json modes = Json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 2));
  EXPECT_EQ(modes["image"], Json::parse(R"([{"type":"image/jpeg","height":0,"width":0},
                                            {"type":"image/png","height":0,"width":0}])"));
  EXPECT_EQ(modes["video"], Json::parse(R"([{"type":"video/quicktime","height":0,"width":0}])"));
  EXPECT_EQ(modes["audio"], nullptr);

  // A camera for stills only: the image entry stays filled while video turns null.
  capture->cameraMediaTypes = {twk::kUTTypeImage};
  send("getMediaModes", Json::array());
  const auto second = host->engine()->evaluatedScripts().at(1);
  // Matches the raw script text, which works because dump() writes no space after the colon.
  EXPECT_NE(second.find("\"video\":null"), std::string::npos) << second;
  EXPECT_EQ(second.find("\"image\":null"), std::string::npos) << second;
}

TEST_F(CaptureTest, VideoLimitsTheMovieAndAnswersTheFileThePickerWrote) {
  // Options paired with the limit the picker should get. Only a positive number sets one: 10
  // becomes 10.0, while zero, a negative number and the text "10" leave the recording open-ended.
  const std::pair<Json, std::optional<double>> limits[] = {
      {Json{{"duration", 10}}, 10.0},
      {Json::object(), std::nullopt},
      {nullptr, std::nullopt},
      {Json{{"duration", 0}}, std::nullopt},
      {Json{{"duration", -4}}, std::nullopt},
      {Json{{"duration", "10"}}, std::nullopt},
  };
  for (const auto& [options, limit] : limits) {
    send("captureVideo", Json::array({options}));
    auto picker = capture->pickers.back();
    EXPECT_EQ(picker->configuration().mediaTypes, std::vector<std::string>{twk::kUTTypeMovie}) << options;
    EXPECT_EQ(picker->configuration().videoMaximumDuration, limit) << options;
    EXPECT_EQ(picker->configuration().movieDirectory, directories.temporary);
    // Ends this round's capture; otherwise the next one would be refused as busy.
    picker->cancel();
    loop->runUntilIdle();
    EXPECT_EQ(answers(), std::vector<TWKPageCallback>{failure("Capture1", 9, 3)}) << options;
  }

  send("captureVideo", Json::array({Json{{"duration", 2}}}), "Movie");
  const std::string movie = temporary("video_001.mp4");
  // Stands in for the camera, which writes the movie itself before reporting its path.
  twk::testing::writeFile(movie, "0123456789");
  capture->pickers.back()->pick({twk::kUTTypeMovie, nullptr, movie});
  loop->runUntilIdle();
  auto answered = answers();
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0].callbackId, "Movie");
  EXPECT_EQ(answered[0].status, 1);
  const Json& file = answered[0].message.at(0);
  EXPECT_EQ(file["name"], "video_001.mp4");
  EXPECT_EQ(file["type"], "video/mp4");
  // Ten characters were written, so the size comes from the file and not from the picker's report.
  EXPECT_EQ(file["size"], 10);
  EXPECT_EQ(file["localURL"], "twkfile://localhost/temporary/video_001.mp4");
  // The movie stays where the picker put it, since the page is given its path.
  EXPECT_TRUE(std::filesystem::exists(movie));
}

TEST_F(CaptureTest, VideoWithoutMovieModeIsNotSupported) {
  capture->cameraMediaTypes = {twk::kUTTypeImage};
  send("captureVideo", Json::array({Json::object()}));
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{failure("Capture1", 9, 20)});
  EXPECT_TRUE(log.contains("Capture.captureVideo: video mode not available."));
  // A camera whose only moving-picture type is the plain video type still records.
  capture->cameraMediaTypes = {twk::kUTTypeImage, twk::kUTTypeVideo};
  send("captureVideo", Json::array({Json{{"duration", 5}}}));
  ASSERT_EQ(capture->pickers.size(), 1u);
  EXPECT_EQ(capture->pickers[0]->configuration().mediaTypes, std::vector<std::string>{twk::kUTTypeVideo});
  // The duration of 5 is dropped on purpose: a limit is passed on only with the movie type.
  EXPECT_EQ(capture->pickers[0]->configuration().videoMaximumDuration, std::nullopt);
}

// Checks the busy rule in both directions: a camera screen blocks the recorder, and the recorder
// blocks the camera. Refusals carry code 1 and come back while the first command is still open.
TEST_F(CaptureTest, SecondCaptureWhileAScreenIsUpIsRefusedAndTheFirstStillAnswers) {
  send("captureImage", Json::array(), "First");
  send("captureVideo", Json::array(), "Second");
  send("captureImage", Json::array(), "Third");
  send("captureAudio", Json::array(), "Fourth");
  EXPECT_EQ(answers(),
            (std::vector<TWKPageCallback>{failure("Second", 9, 1), failure("Third", 9, 1), failure("Fourth", 9, 1)}));
  // The refused commands must not have put up a screen of their own before being turned away.
  EXPECT_EQ(capture->pickers.size(), 1u);
  EXPECT_TRUE(capture->recorderScreens.empty());
  // The refusals must leave the first command's callback id untouched, so its own ending still
  // reaches it.
  capture->pickers[0]->cancel();
  loop->runUntilIdle();
  EXPECT_EQ(answers(), std::vector<TWKPageCallback>{failure("First", 9, 3)});

  // The camera command is finished by now, so the recorder may open; from here on it is the
  // recorder that makes the service busy.
  send("captureAudio", Json::array(), "Audio");
  send("captureImage", Json::array(), "WhileRecorder");
  send("captureAudio", Json::array(), "AudioAgain");
  EXPECT_EQ(answers(), (std::vector<TWKPageCallback>{failure("WhileRecorder", 9, 1), failure("AudioAgain", 9, 1)}));
  EXPECT_EQ(capture->pickers.size(), 1u);
  EXPECT_EQ(capture->recorderScreens.size(), 1u);
}

TEST_F(CaptureTest, RefusedCameraShowsTheAlertWhoseButtonsEndTheCaptureWithCodeFour) {
  for (auto status : {twk::CameraAuthorizationStatus::Denied, twk::CameraAuthorizationStatus::Restricted}) {
    capture->authorization = status;
    // Four runs in all, two permission states with two buttons each; the button number also picks
    // the command, so photos and movies are both covered.
    for (std::size_t button : {0u, 1u}) {
      const int settingsBefore = capture->settingsOpened;
      send(button == 0 ? "captureImage" : "captureVideo", Json::array());
      auto picker = capture->pickers.back();
      ASSERT_FALSE(presenter->alerts().empty());
      const auto& alert = presenter->alerts().back().alert;
      EXPECT_EQ(alert.message,
                "Access to the camera has been prohibited; please enable it in the Settings app to continue.");
      EXPECT_EQ(alert.buttons, (std::vector<std::string>{"OK", "Settings"}));
      ASSERT_TRUE(presenter->answer(button));
      loop->runUntilIdle();
      EXPECT_EQ(answers(), std::vector<TWKPageCallback>{failure("Capture1", 9, 4)});
      EXPECT_TRUE(picker->dismissed());
      // Button 1 adds one visit to the settings and button 0 adds none, so the index itself is the
      // expected increase.
      EXPECT_EQ(capture->settingsOpened, settingsBefore + static_cast<int>(button));
      // The screen cannot answer a second time.
      picker->cancel();
      loop->runUntilIdle();
      EXPECT_TRUE(answers().empty());
    }
  }
  // A permission still undecided raises no alert.
  capture->authorization = twk::CameraAuthorizationStatus::NotDetermined;
  const size_t alertsBefore = presenter->alerts().size();
  send("captureImage", Json::array());
  EXPECT_EQ(presenter->alerts().size(), alertsBefore);
}

TEST_F(CaptureTest, FormatDataReadsTheFileByItsType) {
  const std::string photo = temporary("photo.jpg"), movie = temporary("clip.mp4"), still = temporary("still.mp4"),
                    sound = temporary("voice.wav"), unknown = temporary("data.qqq");
  // Fractional on purpose: the sizes have to come back cut to 640 and 480, not rounded by some
  // other rule.
  capture->addMediaFile(photo, {0, twk::Size{640.7, 480.2}, std::nullopt});
  capture->addMediaFile(movie, {2.04, twk::Size{320, 240}, 128000});
  capture->addMediaFile(still, {1.5, std::nullopt, std::nullopt});
  capture->addMediaFile(sound, {3.25, std::nullopt, 705600});
  const Json zeros = {{"codecs", nullptr}, {"bitrate", 0}, {"height", 0}, {"width", 0}, {"duration", 0}};
  // Lays the expected changes over the all-zero answer, so each case names only the fields that
  // should differ.
  auto with = [&](Json changes) {
    Json format = zeros;
    format.update(changes);
    return format;
  };
  // Arguments and the format they should give. A null second argument is looked up like a missing
  // one. The movie's bitrate of 128000 is not reported, as only audio types fill that field. A
  // type given by the page wins over the file name, so the same movie sent as
  // "application/octet-stream" answers with zeros, as do files the device cannot describe.
  const std::pair<Json, Json> cases[] = {
      {Json::array({photo}), with({{"width", 640}, {"height", 480}})},
      {Json::array({photo, nullptr}), with({{"width", 640}, {"height", 480}})},
      {Json::array({movie}), with({{"duration", static_cast<double>(2.04f)}, {"width", 320.0}, {"height", 240.0}})},
      {Json::array({still}), with({{"duration", 1.5}})},
      {Json::array({sound}), with({{"duration", 3.25}, {"bitrate", 705600}})},
      {Json::array({unknown, "audio/wav"}), zeros},
      {Json::array({temporary("missing.jpg")}), zeros},
      {Json::array({movie, "application/octet-stream"}), zeros},
  };
  for (const auto& [arguments, expected] : cases) {
    send("getFormatData", arguments);
    EXPECT_EQ(answers(), (std::vector<TWKPageCallback>{{"Capture1", 1, expected, false}})) << arguments;
  }
  // The movie without a picture size still answers with its duration; the missing track shows only
  // in the log.
  EXPECT_TRUE(log.contains("No video tracks found for " + still));
}

TEST_F(CaptureTest, FormatDataWithoutATypeOrFileServiceFails) {
  // An unknown ending and no ending at all both give code 2, CAPTURE_INVALID_ARGUMENT, because no
  // type can be found for either.
  send("getFormatData", Json::array({temporary("data.qqq")}), "Unknown");
  send("getFormatData", Json::array({temporary("data")}), "Bare");
  EXPECT_EQ(answers(), (std::vector<TWKPageCallback>{failure("Unknown", 9, 2), failure("Bare", 9, 2)}));

  // A second host with the capture service alone, without the File service that the type lookup
  // asks for.
  TWKTestHost alone;
  alone.addPlugin<TWKCapture>("Capture", directories);
  EXPECT_TRUE(alone.send(Json::array({"NoFile", "Capture", "getFormatData", Json::array({temporary("a.jpg")})})));
  // Naming the type avoids the lookup, so this command succeeds where the one before it fails; its
  // format is all zeros because the device knows no such file.
  EXPECT_TRUE(
      alone.send(Json::array({"Typed", "Capture", "getFormatData", Json::array({temporary("a.jpg"), "image/jpeg"})})));
  // The queue first, then the loop: the answer is sent at the end of the background work, so
  // running the loop earlier could miss it.
  twk::BackgroundQueue::shared().waitUntilIdle();
  loop->runUntilIdle();
  const Json zeros = {{"codecs", nullptr}, {"bitrate", 0}, {"height", 0}, {"width", 0}, {"duration", 0}};
  EXPECT_EQ(alone.callbacks(), (std::vector<TWKPageCallback>{failure("NoFile", 9, 0), {"Typed", 1, zeros, false}}));
}

TEST_F(CaptureTest, MediaDictionaryWithoutFileServiceHasNoUrlOrLookedUpType) {
  TWKTestHost alone;
  auto lonely = alone.addPlugin<TWKCapture>("Capture", directories);
  const std::string path = temporary("clip.wav");
  twk::testing::writeFile(path, "RIFF");
  const Json described = lonely->getMediaDictionaryFromPath(path, std::nullopt);
  // Both entries are left out altogether here, unlike the null type at the end of this test.
  EXPECT_FALSE(described.contains("localURL"));
  EXPECT_FALSE(described.contains("type"));
  EXPECT_EQ(lonely->getMediaDictionaryFromPath(path, "audio/wav")["type"], "audio/wav");

  // No such file and no filesystem around it: the type still comes from the name, while size and
  // date fall back to zero.
  const Json outside = plugin->getMediaDictionaryFromPath("/nonexistent/dir/x.mp3", std::nullopt);
  EXPECT_EQ(outside["type"], "audio/mpeg");
  EXPECT_EQ(outside["size"], 0);
  EXPECT_EQ(outside["lastModifiedDate"], 0.0);
  // With the File service present, an unknown ending gives an entry whose value is null.
  EXPECT_EQ(plugin->getMediaDictionaryFromPath(temporary("x.qqq"), std::nullopt)["type"], nullptr);
}

}  // namespace
