#pragma once

// What the service's tests share: a folder of the test's own for the recordings, the service and
// its subscription (ended before the local site goes), and streams of a few synthetic frames.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "service/RecordingService.h"
#include "support/LocalSite.h"
#include "support/SyntheticFlv.h"
#include "support/TestFiles.h"

namespace quillane::test {

class ServiceSiteTest : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    dir_ = support::TestFolder("service_");
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    subscription_ = {};
    service_.reset();
    std::filesystem::remove_all(dir_);
    LocalSiteTest::TearDown();
  }

  std::filesystem::path dir_;
  std::unique_ptr<RecordingService> service_;
  RecordingService::Subscription subscription_;
};

// The video and audio tags of frame `i` of a stream: 40 ms apart, a key frame every second.
inline std::string FrameTags(std::size_t i) {
  const std::string name = "f" + std::to_string(i);
  const auto time = static_cast<std::uint32_t>(i * 40);
  return support::FlvTagBytes(9, time, support::AvcFrame(i % 25 == 0, name)) +
         support::FlvTagBytes(8, time + 10, support::AacFrame(name));
}

// What a connection sends before its frames: the header, metadata and decoder configurations.
inline std::string StreamStart() {
  return support::FlvHeader() + support::FlvTagBytes(18, 0, support::OnMetaData()) +
         support::FlvTagBytes(9, 0, support::AvcSequenceHeader("640x360")) +
         support::FlvTagBytes(8, 0, support::AacSequenceHeader("\x12\x10"));
}

// One connection's stream: `seconds` of video and audio.
inline std::string StreamOfSeconds(int seconds) {
  std::string stream = StreamStart();
  for (std::size_t i = 0; i < static_cast<std::size_t>(seconds) * 25; ++i)
    stream += FrameTags(i);
  return stream;
}

// A stream that goes on: a second at once, then a frame every 20 ms while `goesOn` says so.
template <typename GoesOn>
demo::DemoResponse EndlessStream(GoesOn goesOn) {
  demo::DemoResponse response;
  response.headerLines = {"Content-Type: video/x-flv"};
  response.body = StreamOfSeconds(1);
  response.piece = [goesOn](std::size_t i) -> std::optional<std::string> {
    return goesOn() ? std::optional(FrameTags(25 + i)) : std::nullopt;
  };
  response.pieceDelay = std::chrono::milliseconds(20);
  return response;
}

}  // namespace quillane::test
