#include "cli/ServeCommand.h"

#include <fstream>
#include <future>
#include <system_error>

#include "cli/ConsoleReport.h"
#include "cli/ConsoleText.h"
#include "cli/ConversionWait.h"
#include "cli/WatchBoard.h"
#include "cli/WatchCommand.h"
#include "http/StopSource.h"
#include "platform/PrivateFile.h"
#include "platform/Utf8Path.h"
#include "service/EventQueue.h"
#include "service/WatchController.h"
#include "service/WatchList.h"
#include "web/ServeState.h"
#include "web/WebServer.h"

namespace quillane {
namespace {

constexpr std::chrono::milliseconds kShowEvery{500};
constexpr std::chrono::milliseconds kFollowEvery{1000};
constexpr std::size_t kLongestPassword = 1024;
constexpr char kPasswordFileName[] = "serve-password";

// The first line of the file, without its line end and trailing blanks; nullopt when the file
// cannot be read.
std::optional<std::string> FirstLine(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string line(kLongestPassword + 1, '\0');
  file.read(line.data(), static_cast<std::streamsize>(line.size()));
  if (file.bad()) return std::nullopt;
  line.resize(static_cast<std::size_t>(file.gcount()));
  line = line.substr(0, line.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.pop_back();
  return line;
}

ServePassword PasswordFrom(const std::filesystem::path& path) {
  const std::optional<std::string> line = FirstLine(path);
  const std::string name = platform::PathToUtf8(path);
  if (!line) return {std::nullopt, "the password file " + name + " cannot be read", {}};
  if (line->empty()) return {std::nullopt, "the password file " + name + " holds no password", {}};
  if (line->size() > kLongestPassword) {
    return {std::nullopt, "the password in " + name + " is longer than 1024 bytes", {}};
  }
  return {*line, {}, {}};
}

// A new password, in a file only this user may read from its first byte, then given its name.
ServePassword NewPassword(const std::filesystem::path& path) {
  const std::string password = RandomToken(16);
  if (password.empty()) return {std::nullopt, "the system gave no random bytes for a password", {}};
  const std::string cannot = "the password cannot be kept in " + platform::PathToUtf8(path);
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  const std::filesystem::path part = path.string() + ".new";
  std::filesystem::remove(part, error);
  if (const auto problem = platform::WritePrivateFile(part, password + "\n")) {
    return {std::nullopt, cannot + " (" + *problem + ")", {}};
  }
  std::filesystem::rename(part, path, error);
  if (error) {
    std::filesystem::remove(part, error);
    return {std::nullopt, cannot, {}};
  }
  return {password,
          {},
          "the page's password (shown this once, kept in " + platform::PathToUtf8(path) +
              "): " + password};
}

// Runs calls on the watching thread for the server's threads. A call that was not taken up in
// time is given up, never run later: the request was answered that it failed.
WebServer::RunWatching CallsOnQueue(std::shared_ptr<EventQueue> queue,
                                    std::shared_ptr<std::atomic<bool>> open) {
  return [queue, open](std::function<void()> call, std::chrono::milliseconds wait) -> bool {
    if (!*open) return false;
    enum Step : int { kWaiting, kRunning, kAbandoned };
    struct Handoff {
      std::atomic<int> step{kWaiting};
      std::promise<void> done;
    };
    auto handoff = std::make_shared<Handoff>();
    std::future<void> done = handoff->done.get_future();
    queue->Post([call = std::move(call), handoff, open] {
      int waiting = kWaiting;
      if (handoff->step.compare_exchange_strong(waiting, kRunning) && *open) {
        try {
          call();
        } catch (...) {
          // The request is answered that it failed; the watch goes on.
        }
      }
      handoff->done.set_value();
    });
    if (done.wait_for(wait) == std::future_status::ready) return *open && handoff->step == kRunning;
    int waiting = kWaiting;
    if (handoff->step.compare_exchange_strong(waiting, kAbandoned)) return false;
    done.wait();  // it began just now: it ends soon
    return *open;
  };
}

}  // namespace

ServePassword ChooseServePassword(const CliCommand& command, const ListenAddress& address,
                                  const std::filesystem::path& folder) {
  const std::filesystem::path kept = folder / kPasswordFileName;
  if (command.passwordFile) return PasswordFrom(platform::PathFromUtf8(*command.passwordFile));
  if (command.newPassword) return NewPassword(kept);
  if (IsLoopback(address)) return {};
  std::error_code error;
  if (std::filesystem::exists(kept, error)) return PasswordFrom(kept);
  return {std::nullopt,
          "serving on " + AuthorityText(address.host, address.ipv6, address.port) +
              " lets other machines in: give the page a password with --password-file FILE, "
              "or --new-password to have one made",
          {}};
}

int RunServe(const CliCommand& command, const ServiceSettings& settings, const CliContext& context,
             std::ostream& err) {
  const ListenAddress address =
      *ParseListenAddress(command.listen.value_or(std::string(kDefaultListenAddress)));
  const std::optional<std::filesystem::path> listPath = WatchListPath();
  if (!listPath) return Refuse(err, "no configuration folder (neither XDG_CONFIG_HOME nor HOME)");
  const ServePassword password = ChooseServePassword(command, address, listPath->parent_path());
  if (!password.problem.empty()) return Refuse(err, password.problem);
  if (!password.announcement.empty()) ConsoleLine(err) << password.announcement << '\n';

  // Shared with the stop request's thread and with the server's, which may outlive this command.
  const auto queue = std::make_shared<EventQueue>();
  const auto stop = StopOnRequest(context, queue);
  // A change from the page runs on this thread, between the events; once the watch ends, none
  // runs any more.
  const auto open = std::make_shared<std::atomic<bool>>(true);

  WatchBoard board(err, false, {});
  const auto state = std::make_shared<ServeState>();
  int exit = kExitDone;
  // Outlives the service: the programs run on the last parts report as the service ends.
  RecordingService::Subscription subscription;
  WatchController* watching = nullptr;
  {
    RecordingService service(settings);
    WatchController controller(service, WatchPlanOf(command, context), listPath);
    watching = &controller;
    subscription = service.Subscribe(queue->Poster(), [&](const JobEvent& event) {
      board.Apply(event);
      if (watching == nullptr) return;
      watching->Apply(event);
      state->Note(event);
    });
    controller.Start();
    if (!controller.Problem().empty()) ConsoleLine(err) << controller.Problem() << '\n';
    state->Update(controller.Rooms(), controller.Problem());

    auto server = std::make_unique<WebServer>(state, controller, CallsOnQueue(queue, open),
                                              password.password);
    if (const std::optional<std::string> problem = server->Listen(address)) {
      exit = Refuse(err, *problem);
    } else {
      ConsoleLine(err) << "serving http://"
                       << AuthorityText(address.host, address.ipv6, server->Port()) << "/ ("
                       << controller.Rooms().size() << " rooms watched)" << std::endl;
      auto followed = std::chrono::steady_clock::now();
      while (!stop->Stopped() && server->Listening()) {
        queue->RunFor(kShowEvery);
        // Rooms the window or another console added or removed meanwhile.
        if (std::chrono::steady_clock::now() - followed >= kFollowEvery) {
          controller.Follow();
          followed = std::chrono::steady_clock::now();
        }
        state->Update(controller.Rooms(), controller.Problem());
      }
      if (!stop->Stopped()) {
        ConsoleLine(err) << "the page stopped taking connections; every recording is finished"
                         << std::endl;
        exit = kExitMessage;
      } else {
        ConsoleLine(err) << "stopping: every recording is finished first" << std::endl;
      }
    }
    // The recordings first: no request to the page can hold them up. Changes asked for from
    // now on are refused.
    open->store(false);
    controller.StopAll();
    WaitForConversions(service, *queue);
    state->Update(controller.Rooms(), controller.Problem());
    if (!server->Stop([&queue] { queue->RunFor(std::chrono::milliseconds(20)); })) {
      // A client keeps a request going: the server stays, unjoined, until the process ends.
      ConsoleLine(err) << "a request to the page is still open; left to the end of the program"
                       << std::endl;
      server.release();
    }
    watching = nullptr;
  }
  queue->RunPending();  // the rooms' last words
  board.Finish();
  return exit;
}

}  // namespace quillane
