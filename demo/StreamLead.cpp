#include "StreamLead.h"

#include "AddedTags.h"

namespace quillane::demo {
namespace {

constexpr std::uint8_t kScriptData = 18;

}  // namespace

// Script data goes at time 0, where players look for it (a prober takes script data at another
// time for a data stream of its own); the sequence headers go with the first frame.
std::string StreamLead(const BroadcastClip& clip, const StreamFaults& faults,
                       const TagStamps& stamps, std::chrono::milliseconds start) {
  std::string scripts;
  std::string headers;
  for (const FlvTag& tag : clip.LeadingTags()) {
    if (tag.type == kScriptData) {
      scripts += WithTimestamp(tag.bytes, 0);
    } else {
      headers += WithTimestamp(tag.bytes, stamps.Of(tag.type, start));
    }
  }
  std::string lead(clip.FileHeader());
  if (faults.sampleAccess) lead += MakeFlvTag(kScriptData, 0, SampleAccessData());
  switch (faults.metadata) {
    case MetadataPlace::First:
      return lead + scripts + headers;
    case MetadataPlace::AfterHeaders:
      return lead + headers + scripts;
    case MetadataPlace::None:
      return lead + headers;
  }
  return lead + scripts + headers;
}

}  // namespace quillane::demo
