#pragma once

// serve: the watch of the saved list, as watch does it, with a web page and a JSON API to add,
// stop and remove rooms, see them record and download their files (web/WebServer.h).

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "cli/CliCommand.h"
#include "cli/CliContext.h"
#include "service/RecordingService.h"
#include "web/ListenAddress.h"

namespace quillane {

// The page's password, or why serve must not start.
struct ServePassword {
  std::optional<std::string> password;  // nullopt: none needed
  std::string problem;                  // non-empty: refuse to start
  std::string announcement;             // a line to print once (a password just made)
};

// The password the page asks for at `address`: --password-file's, a new one (--new-password,
// kept in `folder`/serve-password), or the one kept there before. Only an address of this
// machine may go without one.
ServePassword ChooseServePassword(const CliCommand& command, const ListenAddress& address,
                                  const std::filesystem::path& folder);

// Exit 0 once every recording has been finished after a stop request (SIGTERM included); 2 when
// the page cannot be served or needs a password it has not got.
int RunServe(const CliCommand& command, const ServiceSettings& settings, const CliContext& context,
             std::ostream& err);

}  // namespace quillane
