// The FLV a recording reads, over one or more connections, through the reader and the joining
// time line. The input is a series of connections, each a 2-byte length and that many bytes,
// fed in pieces of a size the first byte picks. Properties:
//   - the reader stops at a PreviousTagSize that does not match its tag, and says where;
//   - what goes out reads back as whole tags only;
//   - per track, the file's time never goes backwards;
//   - of each kind (audio, video, script data), the tags that go out carry the data bytes of
//     tags that came in, in the order they came; the script data is one onMetaData at most per
//     connection;
//   - each connection's first video frame that goes out is a key frame.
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
};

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
    FlvReader reader([](std::string_view) { return true; },
                     [&](const FlvTag& tag) {
                       in.push_back({tag.type, std::string(tag.data)});
                       return true;
                     });
    for (std::size_t at = 0; at < connections[c].size(); at += piece) {
      if (reader.Feed(connections[c].substr(at, piece))) continue;
      if (reader.Problem() == quillane::FlvProblem::Broken) {
        const std::size_t sizeAt = reader.BrokenAt();
        Check(sizeAt + 4 <= connections[c].size());
      }
      break;
    }
  }

  std::string file;
  std::vector<JoinedTag> out;
  std::vector<std::string> outData;
  std::int64_t last[3] = {0, 0, 0};
  std::size_t connection = 0;
  std::vector<int> metadataOf(connections.size(), 0);
  std::vector<bool> videoOf(connections.size(), false);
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
        if (tag.type == 18) {
          Check(tag.metadata && quillane::flv::IsOnMetaData(tag.data));
          Check(++metadataOf[connection] == 1);
        }
        if (tag.type == 9 && !tag.sequenceHeader && !tag.endOfSequence) {
          if (!videoOf[connection]) Check(tag.keyFrame);
          videoOf[connection] = true;
        }
        if (tag.endOfSequence) Check(videoOf[connection]);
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
  for (; connection < connections.size(); ++connection) {
    flv.BeginConnection();
    for (std::size_t at = 0; at < connections[connection].size(); at += piece)
      if (!flv.Feed(connections[connection].substr(at, piece))) break;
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

  // Of each kind, what went out is what came in, in its order, with some left out.
  for (const std::uint8_t type : {std::uint8_t{8}, std::uint8_t{9}, std::uint8_t{18}}) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i].type != type) continue;
      while (next < in.size() && !(in[next].type == type && in[next].data == outData[i]))
        ++next;
      Check(next < in.size());
      ++next;
    }
  }
  return 0;
}
