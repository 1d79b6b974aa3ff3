#include "plugins/media/sound.hpp"

#include "host/settings.hpp"
#include "platform/foundation/ascii_case.hpp"
#include "platform/foundation/file_manager.hpp"
#include "platform/foundation/log.hpp"
#include "plugins/file/file_plugin_road.hpp"
#include "plugins/media/media_places.hpp"
#include "plugins/media/media_status.hpp"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <tuple>
#include <vector>

namespace {

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

bool fileExists(const std::string& path) { return twk::FileManager::defaultManager().fileExistsAtPath(path); }

twk::Url fileURL(const std::string& path) {
  // Relative paths are taken from the process's current directory, and ".." is folded as text:
  // "/a/b/../c.wav" becomes "/a/c.wav".
  return twk::Url::fileURLWithPath(std::filesystem::absolute(path).lexically_normal().string());
}

}  // namespace

TWKSound::TWKSound() : TWKSound(TWKFileDirectories::current()) {}

TWKSound::TWKSound(TWKFileDirectories directories) : TWKPlugin("TWKSound"), directories_(std::move(directories)) {}

const TWKActionTable& TWKSound::actions() const {
  static const auto table = TWKActionTable::of<TWKSound>({
      {"create", &TWKSound::create},
      {"startPlayingAudio", &TWKSound::startPlayingAudio},
      {"pausePlayingAudio", &TWKSound::pausePlayingAudio},
      {"stopPlayingAudio", &TWKSound::stopPlayingAudio},
      {"seekToAudio", &TWKSound::seekToAudio},
      {"setVolume", &TWKSound::setVolume},
      {"setRate", &TWKSound::setRate},
      {"getCurrentPositionAudio", &TWKSound::getCurrentPositionAudio},
      {"release", &TWKSound::release},
      {"startRecordingAudio", &TWKSound::startRecordingAudio},
      {"stopRecordingAudio", &TWKSound::stopRecordingAudio},
      {"pauseRecordingAudio", &TWKSound::pauseRecordingAudio},
      {"resumeRecordingAudio", &TWKSound::resumeRecordingAudio},
      {"getCurrentAmplitudeAudio", &TWKSound::getCurrentAmplitudeAudio},
      {"messageChannel", &TWKSound::messageChannel},
  });
  return table;
}

// Handlers capture this instead of a shared pointer; otherwise a player owned by the plug-in would
// keep the plug-in alive in turn. It needs an object already held by a shared_ptr, so it cannot be
// called from a constructor.
std::weak_ptr<TWKSound> TWKSound::weakSelf() { return std::static_pointer_cast<TWKSound>(shared_from_this()); }

void TWKSound::pluginInitialize() {
  auto delegate = commandDelegate();
  keepAvAudioSessionAlwaysActive_ =
      delegate && tanwickBoolSettingForKey(delegate->settings(), "keepavaudiosessionalwaysactive", false);
  if (!keepAvAudioSessionAlwaysActive_) return;
  if (!hasAudioSession()) return;
  if (auto activated = avSession_->setActive(true); !activated) {
    twk::log("Unable to activate session: %@", activated.error());
  }
}

void TWKSound::onMemoryWarning() {
  std::vector<std::string> idle;
  for (const auto& [mediaId, audioFile] : soundCache_) {
    // A media being prepared (a file opening, a recording starting) is busy.
    if (preparing_.count(mediaId)) continue;
    if ((audioFile.player && !audioFile.player->isPlaying()) ||
        (audioFile.recorder && !audioFile.recorder->isRecording())) {
      idle.push_back(mediaId);
    }
  }
  // A paused recording is completed before its record goes, or its file stays unreadable.
  for (const auto& mediaId : idle) {
    if (auto recorder = soundCache_.at(mediaId).recorder) recorder->stop();
    soundCache_.erase(mediaId);
  }
  avSession_ = nullptr;
  TWKPlugin::onMemoryWarning();
}

void TWKSound::onReset() {
  for (auto& [mediaId, audioFile] : soundCache_) {
    if (audioFile.player) {
      audioFile.player->stop();
      audioFile.player->setCurrentTime(0);
    }
    if (audioFile.recorder) audioFile.recorder->stop();
  }
  soundCache_.clear();
  // Opens and recording starts still running answer to nobody, and what waited for them
  // goes with the page.
  preparing_.clear();
}

void TWKSound::onAppTerminate() { finishRecordings(); }

void TWKSound::dispose() {
  finishRecordings();
  soundCache_.clear();
  TWKPlugin::dispose();
}

void TWKSound::finishRecordings() {
  // Stopping reports through the finish handler, which may touch the registry.
  std::vector<std::shared_ptr<twk::AudioRecorder>> recorders;
  for (auto& [mediaId, audioFile] : soundCache_) {
    if (audioFile.recorder) recorders.push_back(audioFile.recorder);
  }
  for (const auto& recorder : recorders) recorder->stop();
}

TWKAudioFile* TWKSound::recordFor(const std::string& mediaId) {
  auto found = soundCache_.find(mediaId);
  return found == soundCache_.end() ? nullptr : &found->second;
}

TWKAudioFile* TWKSound::audioFileForResource(const std::optional<Json>& source, const std::string& mediaId,
                                             bool validate, bool forRecording, bool suppressValidationErrors) {
  std::optional<std::string> errorMessage;
  const std::string sourceText = source && source->is_string() ? source->get<std::string>() : std::string();
  auto record = soundCache_.find(mediaId);
  if (record == soundCache_.end()) {
    if (sourceText.empty()) {
      errorMessage = "invalid media src argument";
    } else {
      record = soundCache_.try_emplace(mediaId).first;
      record->second.resourcePath = sourceText;
    }
  }
  TWKAudioFile* audioFile = record == soundCache_.end() ? nullptr : &record->second;
  if (validate && audioFile && !audioFile->resourceURL) {
    // An absent source names nothing (joined to a folder it would name the folder itself).
    std::optional<twk::Url> url;
    if (!sourceText.empty()) url = forRecording ? urlForRecording(sourceText) : urlForPlaying(sourceText);
    if (url) {
      audioFile->resourceURL = std::move(url);
    } else if (!suppressValidationErrors) {
      const std::string shown = source && source->is_string() ? sourceText : "(null)";
      errorMessage = twk::formatLogLine("Cannot use audio file from resource '%@'", {shown});
    }
  }
  if (errorMessage) onStatus(TWKMediaError, mediaId, createAbortError(*errorMessage));
  return audioFile;
}

std::string TWKSound::documentsPath(const std::string& source) const {
  std::string path = *twk::pathForFileURL(source, nullptr, directories_.documents);
  twk::log("Will use resource '%@' from the documents folder with path = %@", source, path);
  return path;
}

std::optional<std::string> TWKSound::twkfilePath(const std::string& source) {
  return twk::pathForFileURL(source, twk::filePlugin(commandDelegate()).get(), directories_.documents);
}

std::optional<twk::Url> TWKSound::urlForPlaying(const std::string& source) {
  if (startsWith(source, "http://") || startsWith(source, "https://")) {
    twk::log("Will use resource '%@' from the Internet.", source);
    return twk::Url::parse(source);
  }
  std::string filePath;
  const auto form = twk::fileURLForm(source);
  if (form == twk::FileURLForm::Documents) {
    filePath = documentsPath(source);
  } else if (form == twk::FileURLForm::Twkfile) {
    auto path = twkfilePath(source);
    if (!path) return twk::Url::parse(source);
    filePath = *path;
  } else if (auto found = commandDelegate() ? commandDelegate()->pathForResource(source) : std::nullopt) {
    filePath = *found;
    twk::log("Found resource '%@' in the web folder.", filePath);
  } else {
    const std::string inTemporary = twk::formatLogLine("%@/%@", {directories_.temporary, source});
    if (fileExists(inTemporary)) {
      twk::log("Will attempt to use file resource from LocalFileSystem.TEMPORARY directory");
      filePath = inTemporary;
    } else {
      twk::log("Will attempt to use file resource '%@'", source);
      filePath = source;
    }
  }
  // What lies outside the application's places is unknown, as a missing file is.
  const auto place = twk::mediaPlace(std::filesystem::absolute(filePath).string(), directories_, TWKMediaUse::Playing);
  if (!place) {
    twk::log("Unknown resource '%@'", source);
    return std::nullopt;
  }
  return fileURL(*place);
}

std::optional<twk::Url> TWKSound::urlForRecording(const std::string& source) {
  const auto dot = source.rfind('.');
  const auto slash = source.rfind('/');
  const std::string extension = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                    ? ""
                                    : twk::lowercase(source.substr(dot + 1));
  if (extension != "wav" && extension != "m4a") {
    twk::log("Resource for recording must have wav or m4a extension");
    return std::nullopt;
  }
  std::string filePath;
  const auto form = twk::fileURLForm(source);
  if (form == twk::FileURLForm::Documents) {
    filePath = documentsPath(source);
  } else if (form == twk::FileURLForm::Twkfile) {
    auto path = twkfilePath(source);
    if (!path) return twk::Url::parse(source);
    filePath = *path;
  } else if (source.find(directories_.temporary) == std::string::npos &&
             source.find(directories_.documents) == std::string::npos) {
    filePath = twk::formatLogLine("%@/%@", {directories_.temporary, source});
  } else {
    filePath = source;
  }
  const auto place =
      twk::mediaPlace(std::filesystem::absolute(filePath).string(), directories_, TWKMediaUse::Recording);
  if (!place) {
    twk::log("Resource for recording must lie in the application's data container: '%@'", source);
    return std::nullopt;
  }
  return fileURL(*place);
}

// Called for its effect: it fills avSession_, which onMemoryWarning and release set back to null,
// so it must run before the pointer is used. The result is always true.
bool TWKSound::hasAudioSession() {
  if (!avSession_) avSession_ = &twk::mediaBackend().sharedAudioSession();
  return true;
}

bool TWKSound::releaseIdleSession() {
  if (keepAvAudioSessionAlwaysActive_ || !avSession_ || isPlayingOrRecording()) return false;
  // Releasing is a courtesy to the rest of the desktop; a session that stays active harms nothing.
  std::ignore = avSession_->setActive(false);
  return true;
}

bool TWKSound::isPlayingOrRecording() const {
  for (const auto& [mediaId, audioFile] : soundCache_) {
    if (audioFile.player && audioFile.player->isPlaying()) return true;
    if (audioFile.recorder && audioFile.recorder->isRecording()) return true;
  }
  return false;
}

void TWKSound::onStatus(int type, const std::string& mediaId, const Json& value) {
  auto delegate = commandDelegate();
  if (!delegate) return;
  if (statusCallbackId_) {
    auto result = TWKPluginResult::resultWithStatusMessageAsDictionary(
        TWKCommandStatusOK,
        Json{{"action", "status"}, {"status", Json{{"msgType", type}, {"value", value}, {"id", mediaId}}}});
    result->setKeepCallbackAsBool(true);
    delegate->sendPluginResult(result, statusCallbackId_);
    return;
  }
  delegate->evalJs(twk::mediaStatusStatement(type, mediaId, value));
}

// Sends no answer of its own; a later call replaces the stored id, and messages then go to the new
// one.
void TWKSound::messageChannel(const TWKInvokedUrlCommand& command) { statusCallbackId_ = command.callbackId(); }

double TWKSound::amplitudeForPower(float decibels) {
  if (decibels < -60.0f) return 0;
  if (decibels >= 0.0f) return 1;
  // Turns dB into a linear ratio, shifts it so that -60 dB lands on 0, scales it back to 1 at 0 dB
  // and takes the root to lift quiet levels: -20 dB gives 0.1, then about 0.099, then about 0.31.
  // Below -60 dB the difference would be negative and the root NaN, hence the early return.
  const float linear = std::pow(10.0f, 0.05f * decibels);
  return std::sqrt((linear - 0.001f) * 1.001001f);
}
