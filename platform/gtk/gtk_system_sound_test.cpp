/*
 * Plays generated and broken sound files through `GtkSystemSoundPlayer` and checks that the
 * completion always comes: later than the call, once, and with a log line on failure. The fixture
 * installs a run loop and a player and names a sink that needs no sound hardware; the tests turn
 * the loop themselves, since completions arrive on it.
 */
#include "platform/gtk/gtk_system_sound.hpp"

#include "platform/foundation/bundle_testing.hpp"
#include "platform/foundation/log.hpp"
#include "platform/gtk/glib_run_loop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {

// A mono 16-bit WAV file of `seconds` of a tone.
void writeTone(const std::string& path, double seconds) {
  constexpr std::uint32_t rate = 8000;
  const auto samples = static_cast<std::uint32_t>(rate * seconds);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The size counts what follows this field: 36 bytes of headers and 2 per sample. For 0.3 seconds
  // that is 2400 samples, so 4836.
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>(8000 * std::sin(i * 0.3)));
}

class GtkSystemSoundTest : public testing::Test {
 protected:
  GtkSystemSoundTest() { setenv("TANWICK_AUDIO_SINK", "fakesink sync=true", 1); }
  ~GtkSystemSoundTest() override { unsetenv("TANWICK_AUDIO_SINK"); }

  std::shared_ptr<twk::GLibRunLoop> loop = twk::GLibRunLoop::install();
  std::shared_ptr<twk::GtkSystemSoundPlayer> player = twk::GtkSystemSoundPlayer::install();
  twk::TemporaryDirectory folder;
};

TEST_F(GtkSystemSoundTest, AFileEndsItsSoundAfterPlayingOnTheChosenSink) {
  const std::string tone = folder.pathOf("beep.wav");
  writeTone(tone, 0.3);
  twk::LogCapture log;
  int completions = 0;
  const double start = loop->now();
  player->play(tone, [&] { ++completions; });
  EXPECT_EQ(completions, 0) << "never inside the call";
  ASSERT_TRUE(loop->runUntil([&] { return completions > 0; }, 10));
  // A sink that keeps time plays the whole tone before the sound is over.
  EXPECT_GE(loop->now() - start, 0.25);
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  // The condition never holds, so the loop turns for the full 0.2 seconds, time for a wrong second
  // completion to show.
  loop->runUntil([] { return false; }, 0.2);
  EXPECT_EQ(completions, 1);
}

TEST_F(GtkSystemSoundTest, ASoundThatCannotBePlayedStillEnds) {
  struct Case {
    const char* name;
    std::string file;
    const char* sink;
  };
  const std::string notSound = folder.write("not-a-sound.wav", "this is text");
  const std::string tone = folder.pathOf("tone.wav");
  writeTone(tone, 0.1);
  // The first two have a working sink and fail over their file; the last has a good file but no
  // sink, so `play` gives up before it starts a pipeline.
  const Case cases[] = {
      {"missing file", folder.pathOf("missing.wav"), "fakesink"},
      {"not a sound", notSound, "fakesink"},
      {"a sink that cannot be made", tone, "no-such-element-here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the fixture's sink for the same player, which works because `play` makes a new sink
    // for each file.
    setenv("TANWICK_AUDIO_SINK", c.sink, 1);
    twk::LogCapture log;
    bool ended = false;
    player->play(c.file, [&] { ended = true; });
    EXPECT_TRUE(loop->runUntil([&] { return ended; }, 10));
    EXPECT_FALSE(log.lines().empty()) << "the failure is logged";
  }
}

}  // namespace
