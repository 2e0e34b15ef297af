// The console front end: quillane-cli --help shows its commands.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/RunCli.h"

namespace {

// Set by Ctrl+C, SIGTERM (a service manager's stop) or SIGHUP (a closing terminal) once a
// recording has begun: the recording then ends cleanly.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnInterrupt(int) {
  interrupted.store(true);
}

void CatchInterrupt() {
  struct sigaction action {};
  action.sa_handler = &OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
  // A file size limit (ulimit -f) then fails the write like a full disk, and the recording ends
  // with its file finished, instead of the signal ending the process in the middle of a tag.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  quillane::CliContext context = quillane::ProcessCliContext(&interrupted);
  context.catchInterrupt = &CatchInterrupt;
  const int status = quillane::RunCli(args, context, std::cout, std::cerr);
  std::cout.flush();
  return std::cout ? status : 1;
}
