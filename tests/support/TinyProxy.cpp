#include "TinyProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/LoopbackSocket.h"

extern char** environ;

namespace quillane::support {
namespace {

// A port that was free a moment ago; someone else may take it before the proxy binds it, which
// the start notices and answers with another port.
std::uint16_t FreePort() {
  std::uint16_t port = 0;
  ::close(BindLoopback(0, port, "tinyproxy's port"));
  return port;
}

// The inode of the socket listening on 127.0.0.1:`port`, as /proc/net/tcp lists it; empty when
// none listens there.
std::string ListeningInode(std::uint16_t port) {
  char local[16];
  std::snprintf(local, sizeof local, "0100007F:%04X", static_cast<unsigned>(port));
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, address, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid >>
        timeout >> inode;
    if (address == local && state == "0A") return inode;  // 0A: LISTEN
  }
  return {};
}

// True when the process `pid` holds the socket listening on 127.0.0.1:`port`: an answer on the
// port could come from another program that took it, this one cannot.
bool HoldsListener(pid_t pid, std::uint16_t port) {
  const std::string inode = ListeningInode(port);
  if (inode.empty()) return false;
  const std::string wanted = "socket:[" + inode + "]";
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path(), ignored).string() == wanted) return true;
  }
  return false;
}

// True once the child `pid` has ended, which reaps it.
bool Ended(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) != 0;
}

}  // namespace

TinyProxy::TinyProxy(const std::string& basicAuthUser, const std::string& basicAuthPassword) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quillane-proxy-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("tinyproxy: directory");
  directory_ = pattern;
  // A proxy that cannot bind its port (another program took it meanwhile) ends at once; it is
  // started again on another port.
  std::string failure = "tinyproxy: ended at once on every port it was given";
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreePort();
    Spawn(basicAuthUser, basicAuthPassword);
    bool ended = false;
    for (int poll = 0; poll < 200; ++poll) {
      if (HoldsListener(pid_, port_)) return;
      if ((ended = Ended(pid_))) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!ended) {
      failure = "tinyproxy: runs but did not listen on port " + std::to_string(port_);
      break;  // starting it again would not help
    }
    pid_ = -1;
  }
  Shutdown();
  throw std::runtime_error(failure);
}

void TinyProxy::Spawn(const std::string& basicAuthUser, const std::string& basicAuthPassword) {
  const std::string config = directory_ + "/tinyproxy.conf";
  std::ofstream(config, std::ios::trunc) << "Port " << port_ << "\n"
                                         << "Listen 127.0.0.1\n"
                                         << "Timeout 60\n"
                                         << "MaxClients 20\n"
                                         << "LogLevel Connect\n"
                                         << "LogFile \"" << directory_ << "/tinyproxy.log\"\n"
                                         << "Allow 127.0.0.1\n";
  if (!basicAuthUser.empty()) {
    std::ofstream(config, std::ios::app)
        << "BasicAuth " << basicAuthUser << " " << basicAuthPassword << "\n";
  }
  std::string program = "tinyproxy";
  std::string foreground = "-d";
  std::string configFlag = "-c";
  std::string configPath = config;
  char* arguments[] = {program.data(), foreground.data(), configFlag.data(), configPath.data(),
                       nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int spawned = ::posix_spawnp(&pid_, "tinyproxy", &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    std::filesystem::remove_all(directory_);
    directory_.clear();
    throw std::runtime_error("tinyproxy: cannot start (is tinyproxy installed?)");
  }
}

TinyProxy::~TinyProxy() {
  Shutdown();
}

void TinyProxy::Shutdown() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  std::error_code ignored;
  if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
  directory_.clear();
}

std::string TinyProxy::Address() const {
  return "127.0.0.1:" + std::to_string(port_);
}

std::string TinyProxy::Log() const {
  std::ifstream in(directory_ + "/tinyproxy.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace quillane::support
