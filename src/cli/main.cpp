// The console front end: quillane-cli --help shows its commands.

#include <csignal>
#include <string>
#include <vector>

#include "cli/RunCli.h"
#include "platform/Console.h"
#include "platform/Environment.h"

int main(int argc, char* argv[]) {
  namespace platform = quillane::platform;
#ifdef SIGXFSZ
  // A file size limit (ulimit -f) then fails the write like a full disk, and the recording ends
  // with its file finished, instead of the signal ending the process in the middle of a tag.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef SIGPIPE
  // A reader of stderr or stdout that has gone (`| tee log` ended by the same Ctrl+C) fails the
  // write instead of ending the process while recordings are still being finished.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
  // A stop request ends a recording cleanly once it has begun; until then it ends the process at
  // once, so that Ctrl+C still ends a lookup.
  const quillane::CliContext context = quillane::ProcessCliContext();
  std::ostream& out = platform::ConsoleOut();
  const int status = quillane::RunCli(args, context, out, platform::ConsoleErr());
  out.flush();
  return out ? status : 1;
}
