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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quillane::support {
namespace {

std::uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("tinyproxy: no free port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

bool Accepts(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

TinyProxy::TinyProxy(const std::string& basicAuthUser, const std::string& basicAuthPassword) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quillane-proxy-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("tinyproxy: directory");
  directory_ = pattern;
  port_ = FreePort();
  const std::string config = directory_ + "/tinyproxy.conf";
  std::ofstream(config) << "Port " << port_ << "\n"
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
    throw std::runtime_error("tinyproxy: cannot start (is tinyproxy installed?)");
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (Accepts(port_)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Shutdown();
  throw std::runtime_error("tinyproxy: did not come up on port " + std::to_string(port_));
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
