// quillane-demo-site [--port N] [--ca-out PATH]: serves the local site on 127.0.0.1 until it is
// sent SIGTERM or SIGINT. Prints "ORIGIN https://127.0.0.1:N" once it accepts connections.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "DemoSite.h"

namespace {

int Usage() {
  std::cerr << "usage: quillane-demo-site [--port N] [--ca-out PATH]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long port = 0;
  std::string caOut;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      port = std::strtoul(argv[++i], &end, 10);
      if (*end != '\0' || port > 65535) return Usage();
    } else if (arg == "--ca-out" && i + 1 < argc) {
      caOut = argv[++i];
    } else {
      return Usage();
    }
  }

  // The signals are taken by sigwait below; threads started later inherit the blocked mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    quillane::demo::DemoSite site(static_cast<std::uint16_t>(port));
    if (!caOut.empty()) {
      std::ofstream out(caOut, std::ios::binary | std::ios::trunc);
      out << site.CaPem();
      if (!out.flush()) {
        std::cerr << "quillane-demo-site: cannot write " << caOut << "\n";
        return 1;
      }
    }
    std::cout << "ORIGIN " << site.Origin() << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    site.Stop();
  } catch (const std::exception& error) {
    std::cerr << "quillane-demo-site: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
