// quillane-demo-site [--port N] [--ca-out PATH] [--room ROOMS:FIELDS]...: serves the local site
// on 127.0.0.1 until it is sent SIGTERM or SIGINT. Prints "ORIGIN https://127.0.0.1:N" once it
// accepts connections. Each --room gives rooms a script (see RoomScriptOption.h), its clock
// starting when the site starts.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "DemoSite.h"
#include "RoomScriptOption.h"

namespace {

// Usage prints the accepted options to standard error and returns 2, which main passes on as the
// exit status for any command line it cannot take.
int Usage() {
  std::cerr << "usage: quillane-demo-site [--port N] [--ca-out PATH] [--room ROOMS:FIELDS]...\n"
               "  ROOMS   a room (700100) or a range of rooms (700100-700149)\n"
               "  FIELDS  comma-separated, times in seconds (0.5 allowed):\n"
               "          live-after=S offline-after=S schedule=on:S/off:S/replay:S/...\n"
               "          reset-every=S stall-after=S expire-after=S end-after=S\n"
               "          bit-rate=N[k|M|G] end-after-bytes=N[K|M|G]\n"
               "          restart-timestamps change-resolution unpaced not-flv\n"
               "          hevc                    H.265 in FLV's legacy form (codec id 12)\n"
               "  misbehaving tags (times of the broadcast, from when the room went live;\n"
               "  a gap, a pause, a jump and a restart happen once a broadcast):\n"
               "          start-inside-gop        a connection starts at the frame due now\n"
               "          audio-shift=[-]S        audio stamped S later than its video\n"
               "          early-video-every=N     every Nth video frame 1 ms before the last\n"
               "          audio-gap=S+S           no audio from S for S\n"
               "          video-pause=S+S         no video from S for S, back at a key frame\n"
               "          clock-jump-at=S         timestamps an hour ahead from S\n"
               "          clock-restart-at=S      timestamps from 0 again from S\n"
               "          rtmp-sample-access      |RtmpSampleAccess before onMetaData\n"
               "          metadata=first|after-headers|none\n"
               "          end-of-sequence-each-loop\n"
               "          wrong-tag-size-at=S     a PreviousTagSize one too large, S into\n"
               "                                  each connection\n"
               "  e.g.    --room 700100:live-after=60,offline-after=300,reset-every=10\n"
               "          --room 700101:unpaced,audio-gap=5+12,audio-shift=0.3\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long port = 0;
  std::string caOut;
  std::vector<quillane::demo::ParsedRoomOption> rooms;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option given last, with no value after it, fails this test and falls through to the final
    // else, so it prints usage instead of reading past argv.
    if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      port = std::strtoul(argv[++i], &end, 10);
      // Trailing text such as "80x" leaves end on the 'x', and "-1" wraps to a huge value above
      // 65535, so both are refused with usage.
      if (*end != '\0' || port > 65535) return Usage();
    } else if (arg == "--ca-out" && i + 1 < argc) {
      caOut = argv[++i];
    } else if (arg == "--room" && i + 1 < argc) {
      // Options are parsed as they are met, so the first bad --room stops the program with its
      // problem text before any later argument is read.
      rooms.push_back(quillane::demo::ParseRoomOption(argv[++i]));
      if (!rooms.back().problem.empty()) {
        std::cerr << "quillane-demo-site: --room " << argv[i] << ": " << rooms.back().problem
                  << "\n";
        return Usage();
      }
    } else {
      return Usage();
    }
  }

  // The signals are taken by sigwait below; threads started later inherit the blocked mask.
  sigset_t signals;
  // The block must come before DemoSite is built; otherwise a SIGTERM could land on a site thread
  // and end the process by its default action, skipping Stop.
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    // The port was checked to be at most 65535 above, so the narrowing cast keeps its value.
    quillane::demo::DemoSite site(static_cast<std::uint16_t>(port));
    for (const quillane::demo::ParsedRoomOption& option : rooms) {
      for (const std::string& room : option.rooms)
        site.ScriptRoom(room, option.script);
    }
    if (!caOut.empty()) {
      // The file is written before the ORIGIN line, so a process waiting for that line can already
      // read the certificate.
      std::ofstream out(caOut, std::ios::binary | std::ios::trunc);
      out << site.CaPem();
      // The flush returns the stream, which tests false if the file could not be opened or
      // written.
      if (!out.flush()) {
        std::cerr << "quillane-demo-site: cannot write " << caOut << "\n";
        return 1;
      }
    }
    // std::endl flushes, so a parent reading a pipe sees the line at once rather than when the
    // buffer fills.
    std::cout << "ORIGIN " << site.Origin() << std::endl;
    int received = 0;
    // The number of the signal received is not used: SIGTERM and SIGINT both lead to the same
    // orderly Stop.
    sigwait(&signals, &received);
    site.Stop();
  } catch (const std::exception& error) {
    std::cerr << "quillane-demo-site: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
