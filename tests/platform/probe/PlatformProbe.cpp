// A small program the platform tests start, to see the platform layer from the other side of a
// process boundary:
//   platform_probe args FILE ARG...   writes the arguments after FILE into FILE, each ended by a
//                                     zero byte (all arguments, as ProgramArguments gives them)
//   platform_probe exit N             ends with status N
//   platform_probe complain TEXT N S  writes TEXT N times on stderr and ends with status S
//   platform_probe print              writes a Chinese text to stdout in pieces that split its
//                                     characters, and whether stderr is a terminal
//   platform_probe wait-stop          catches stop requests, says "ready", waits for one (20 s
//                                     at most) and says "stopped"; exit 0, or 1 when none came
//   platform_probe wait               says "ready" and waits 20 s without catching anything

#include <chrono>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/Environment.h"
#include "platform/OwnedFile.h"
#include "platform/StopRequests.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace platform = quillane::platform;

int main(int argc, char* argv[]) {
  const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
  if (args.empty()) return 2;
  std::ostream& out = platform::ConsoleOut();
  const std::string& command = args[0];
  if (command == "args" && args.size() >= 2) {
    platform::OwnedFile file;
    if (file.Open(args[1], platform::OwnedFile::Mode::Replace)) return 3;
    for (std::size_t i = 2; i < args.size(); ++i) {
      if (file.Write(std::string_view(args[i].c_str(), args[i].size() + 1))) return 3;
    }
    return file.Close() ? 3 : 0;
  }
  if (command == "exit" && args.size() == 2) return std::stoi(args[1]);
  // Arguments past the status are left alone (a part hook adds the part's path).
  if (command == "complain" && args.size() >= 4) {
#ifdef _WIN32
    _setmode(_fileno(stderr), _O_BINARY);  // the bytes as given, no CR added
#endif
    for (int i = std::stoi(args[2]); i > 0; --i)
      std::fwrite(args[1].data(), 1, args[1].size(), stderr);
    return std::stoi(args[3]);
  }
  if (command == "print") {
    const std::string text = "录像\t第一行\n第二行 ok\n";
    for (const char c : text)
      out << c << std::flush;
    out << "stderr terminal: " << (platform::StderrIsTerminal() ? "yes" : "no") << '\n';
    out.flush();
    return out ? 0 : 1;
  }
  if (command == "wait-stop" || command == "wait") {
    if (command == "wait-stop") platform::CatchStopRequests();
    out << "ready\n" << std::flush;
    if (!platform::WaitForStopRequest(std::chrono::seconds(20))) return 1;
    out << "stopped\n" << std::flush;
    return 0;
  }
  return 2;
}
