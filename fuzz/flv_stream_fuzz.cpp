// The FLV a recording reads, over one or more connections, through the reader and the joining
// time line. The input is a series of connections, each a 2-byte length and that many bytes,
// fed in pieces of a size the first byte picks. Properties:
//   - what goes out reads back as whole tags only;
//   - per track, the file's time never goes backwards;
//   - every tag that goes out carries the data bytes of a tag that came in, in the order they
//     came; a tag left out is a later connection's script data or a decoder configuration that
//     repeats the one written before it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record/ContinuousFlv.h"
#include "record/FlvFormat.h"
#include "record/FlvReader.h"

namespace {

using quillane::ContinuousFlv;
using quillane::FlvReader;
using quillane::FlvTag;
using quillane::JoinedTag;

struct InTag {
  std::uint8_t type;
  std::string data;
  int connection;
  bool beforeFrames;  // no audio or video frame came before it on its connection
};

bool IsFrame(std::uint8_t type, std::string_view data) {
  return (type == 8 || type == 9) && !quillane::flv::IsSequenceHeader(type, data);
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t piece = 1 + bytes[0] % 64;
  std::vector<std::string_view> connections;
  for (std::size_t at = 1; at + 2 <= size;) {
    const std::size_t length = std::min<std::size_t>(bytes[at] << 8 | bytes[at + 1], size - at - 2);
    connections.emplace_back(reinterpret_cast<const char*>(bytes) + at + 2, length);
    at += 2 + length;
  }

  // What came in, tag by tag, as a reader of each connection alone sees it.
  std::vector<InTag> in;
  for (std::size_t c = 0; c < connections.size(); ++c) {
    bool frames = false;
    FlvReader reader(
        [](std::string_view) { return true; },
        [&](const FlvTag& tag) {
          in.push_back({tag.type, std::string(tag.data), static_cast<int>(c), !frames});
          frames = frames || IsFrame(tag.type, tag.data);
          return true;
        });
    for (std::size_t at = 0; at < connections[c].size(); at += piece)
      if (!reader.Feed(connections[c].substr(at, piece))) break;
  }

  std::string file;
  std::vector<JoinedTag> out;
  std::vector<std::string> outData;
  std::int64_t last[3] = {0, 0, 0};
  ContinuousFlv flv(
      [&](std::string_view header) {
        Check(file.empty());
        file = quillane::flv::FileHeader();
        return header.size() == quillane::flv::kFileHeaderSize + 4;
      },
      [&](const JoinedTag& tag) {
        const int track = tag.type == 8 ? 0 : tag.type == 9 ? 1 : 2;
        Check(tag.time >= last[track]);
        last[track] = tag.time;
        char header[quillane::flv::kTagHeaderSize];
        quillane::flv::PutTagHeader(header, tag.type, static_cast<std::uint32_t>(tag.data.size()),
                                    static_cast<std::uint32_t>(tag.time));
        char previous[4];
        quillane::flv::PutUint32(previous,
                                 static_cast<std::uint32_t>(sizeof header + tag.data.size()));
        file.append(header, sizeof header).append(tag.data).append(previous, sizeof previous);
        outData.emplace_back(tag.data);
        out.push_back(tag);
        return true;
      });
  for (const std::string_view connection : connections) {
    flv.BeginConnection();
    for (std::size_t at = 0; at < connection.size(); at += piece)
      if (!flv.Feed(connection.substr(at, piece))) break;
  }

  // Whole tags only: the written file reads back into exactly the tags that went out.
  std::size_t readBack = 0;
  FlvReader check([](std::string_view) { return true; },
                  [&](const FlvTag& tag) {
                    Check(readBack < outData.size() && tag.data == outData[readBack]);
                    ++readBack;
                    return true;
                  });
  if (!file.empty()) {
    Check(check.Feed(file));
    Check(check.Pending() == 0);
  }
  Check(readBack == out.size());

  // Every tag out is the next tag in, but for the ones a joined stream leaves out.
  std::string writtenConfig[2];
  bool framesWritten = false;
  std::size_t next = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    while (true) {
      Check(next < in.size());
      const InTag& tag = in[next++];
      const bool config = quillane::flv::IsSequenceHeader(tag.type, tag.data);
      const bool match = tag.type == out[i].type && tag.data == outData[i];
      const bool laterScript =
          tag.type != 8 && tag.type != 9 && tag.connection > 0 && tag.beforeFrames;
      const bool repeatedConfig = config && writtenConfig[tag.type == 9] == tag.data;
      if (match && !repeatedConfig && !(laterScript && framesWritten)) {
        if (config) writtenConfig[tag.type == 9] = tag.data;
        framesWritten = framesWritten || IsFrame(tag.type, tag.data);
        break;
      }
      Check((laterScript && framesWritten) || repeatedConfig);
    }
  }
  return 0;
}
