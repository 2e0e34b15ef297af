// The console front end: quillane-cli --help shows its commands.

#include <iostream>
#include <string>
#include <vector>

#include "cli/RunCli.h"

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = quillane::RunCli(args, std::cout, std::cerr);
  std::cout.flush();
  return std::cout ? status : 1;
}
