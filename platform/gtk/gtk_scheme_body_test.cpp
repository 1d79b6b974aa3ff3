/*
 * Checks that the stream a `SchemeBody` turns into gives the announced bytes in order, or an
 * error. Each test builds a body from literal bytes, ranges of a temporary file or both, takes its
 * stream and drains it with `readToTheEnd`, which turns the default main context until the stream
 * ends or fails. The fixture writes the file anew for each test and keeps the same bytes in
 * memory, from which the expected results are cut.
 */
#include "platform/gtk/gtk_scheme_body.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Bytes that arrived before a failure stay in `bytes` beside `error`, so that a test can tell how
// far a broken transfer came.
struct Reading {
  std::string bytes;
  std::size_t largestRead = 0;
  std::optional<std::string> error;
};

// Reads the stream to its end the way WebKit does: one asynchronous read of 8 KiB after
// the other, on the main context; `beforeRead` runs before each of them.
Reading readToTheEnd(
    GInputStream* stream, const std::function<void()>& beforeRead = [] {}) {
  Reading reading;
  char buffer[8192];
  for (;;) {
    beforeRead();
    // Empty until the read has finished: a plain count would not do, since 0 already means the end
    // of the stream.
    std::optional<gssize> read;
    GError* error = nullptr;
    // GIO takes a plain function pointer, so the callback captures nothing and hands its results
    // over through this struct. The struct and the buffer may live on the stack because the loop
    // below waits until the callback has set `read`.
    struct Done {
      std::optional<gssize>* read;
      GError** error;
    } done{&read, &error};
    g_input_stream_read_async(
        stream, buffer, sizeof buffer, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* done = static_cast<Done*>(data);
          *done->read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, done->error);
        },
        &done);
    while (!read) g_main_context_iteration(nullptr, TRUE);
    if (*read < 0) {
      reading.error = error->message;
      g_error_free(error);
      return reading;
    }
    if (*read == 0) return reading;
    reading.bytes.append(buffer, static_cast<std::size_t>(*read));
    reading.largestRead = std::max(reading.largestRead, static_cast<std::size_t>(*read));
  }
}

class SchemeBodyTest : public testing::Test {
 protected:
  void SetUp() override {
    contents.resize(1024 * 1024 + 77);
    // Steps of 13 modulo 251 repeat every 251 bytes; adding i / 1000 shifts the pattern in each
    // further thousand, so that bytes from a wrong offset show. Byte 251 is 0 like byte 0, but
    // byte 1004 (4 * 251) is 1.
    for (size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>((i * 13 + i / 1000) % 251);
    std::ofstream(file, std::ios::binary) << contents;
  }
  void TearDown() override { fs::remove(file); }

  // The process number keeps test programs that run at the same time off each other's file.
  fs::path file = fs::temp_directory_path() / ("twk-scheme-body-" + std::to_string(getpid()));
  std::string contents;
};

TEST_F(SchemeBodyTest, ReadsBytesAndFileRangesInOrderInReadsThatFitOneMessage) {
  const std::uint64_t size = contents.size();
  struct Case {
    const char* name;
    std::function<void(twk::SchemeBody&)> build;
    std::string expected;
  };
  const Case cases[] = {
      {"whole file", [&](auto& body) { body.appendFile(file, 0, size); }, contents},
      {"range at the end", [&](auto& body) { body.appendFile(file, size - 9000, 9000); }, contents.substr(size - 9000)},
      {"last byte", [&](auto& body) { body.appendFile(file, size - 1, 1); }, contents.substr(size - 1)},
      {"parts between bytes",
       [&](auto& body) {
         body.appendBytes("head\r\n");
         body.appendFile(file, 10, 5000);
         body.appendBytes("\r\n");
         body.appendBytes("--");
         body.appendFile(file, size - 3, 3);
         body.appendBytes("--\r\n");
       },
       "head\r\n" + contents.substr(10, 5000) + "\r\n--" + contents.substr(size - 3) + "--\r\n"},
      {"bytes only", [&](auto& body) { body.appendBytes(contents); }, contents},
      {"nothing", [](auto&) {}, ""},
  };
  for (const auto& c : cases) {
    twk::SchemeBody body;
    c.build(body);
    // Asked before `takeStream`, which leaves the body empty.
    EXPECT_EQ(body.size(), c.expected.size()) << c.name;
    GInputStream* stream = body.takeStream();
    const auto reading = readToTheEnd(stream);
    g_object_unref(stream);
    EXPECT_EQ(reading.error.value_or(""), "") << c.name;
    EXPECT_TRUE(reading.bytes == c.expected)
        << c.name << ": " << reading.bytes.size() << " bytes, not " << c.expected.size();
    // The reader offers 8192 bytes each time, so a largest read of at most 3840 shows that the
    // stream itself keeps its reads short.
    EXPECT_LE(reading.largestRead, twk::kSchemeBodyInlineRead) << c.name;
  }
}

// Beyond the limit, a read is as large as the reader asks.
TEST_F(SchemeBodyTest, ABodyOverTheLimitIsReadInThePiecesAsked) {
  const std::uint64_t size = twk::kSchemeBodyInlineReadsUpTo + 1;
  // Growing the file fills it with zeros after its 1048653 patterned bytes, so only the start is
  // compared with `contents`.
  fs::resize_file(file, size);
  twk::SchemeBody body;
  ASSERT_TRUE(body.appendFile(file, 0, size));
  GInputStream* stream = body.takeStream();
  const auto reading = readToTheEnd(stream);
  g_object_unref(stream);
  EXPECT_EQ(reading.bytes.size(), size);
  EXPECT_TRUE(reading.bytes.compare(0, 1000, contents, 0, 1000) == 0);
  EXPECT_EQ(reading.largestRead, 8192u);
}

// The file changes after the answer announced its length, before or while WebKit reads
// it: never more bytes than announced, and never fewer without an error.
TEST_F(SchemeBodyTest, AFileThatChangesSizeAfterTheAnswerNeverEndsItSilentlyShort) {
  const std::uint64_t size = contents.size();
  struct Case {
    const char* name;
    std::function<void()> change;
    bool fails;
    std::string expected;
  };
  const Case cases[] = {
      {"grows", [&] { std::ofstream(file, std::ios::binary | std::ios::app) << "more"; }, false, contents},
      {"shrinks before the range's end", [&] { fs::resize_file(file, size - 100); }, true, ""},
      {"emptied", [&] { fs::resize_file(file, 0); }, true, ""},
  };
  for (const auto& c : cases) {
    // The case before has changed the file; this writes it whole again.
    SetUp();
    twk::SchemeBody body;
    ASSERT_TRUE(body.appendFile(file, 0, size)) << c.name;
    GInputStream* stream = body.takeStream();
    int reads = 0;
    // The change comes in the middle of the transfer.
    const auto reading = readToTheEnd(stream, [&] {
      // By now 19 reads of at most 3840 bytes are done, 72960 at the most, so even the range
      // shortened by 100 bytes still has most of its data ahead.
      if (++reads == 20) c.change();
    });
    g_object_unref(stream);
    EXPECT_EQ(reading.error.has_value(), c.fails) << c.name;
    if (c.fails) {
      EXPECT_LT(reading.bytes.size(), size) << c.name;
    } else {
      EXPECT_TRUE(reading.bytes == c.expected) << c.name << ": " << reading.bytes.size() << " bytes";
    }
  }
}

TEST_F(SchemeBodyTest, AFileThatCannotBeOpenedIsNotAdded) {
  twk::SchemeBody body;
  body.appendBytes("kept");
  EXPECT_FALSE(body.appendFile(file.string() + "-missing", 0, 10));
  // Only the 4 bytes of "kept" count: the failed file must not add its 10 to the announced length.
  EXPECT_EQ(body.size(), 4u);
  GInputStream* stream = body.takeStream();
  EXPECT_EQ(readToTheEnd(stream).bytes, "kept");
  g_object_unref(stream);
}

}  // namespace
