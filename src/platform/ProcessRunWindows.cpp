#include "platform/ProcessRun.h"
#include "platform/WideText.h"
#include "platform/WindowsCommandLine.h"

namespace quillane::platform {
namespace {

bool IsBatchFile(const std::string& program) {
  if (program.size() < 4) return false;
  std::string extension = program.substr(program.size() - 4);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == ".bat" || extension == ".cmd";
}

}  // namespace

ProcessEnd RunAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  ProcessEnd end;
  if (IsBatchFile(program)) {
    end.how = "\"" + program + "\" is a batch file, whose arguments cmd.exe would read as commands";
    return end;
  }
  std::wstring commandLine = Widen(WindowsCommandLine(arguments));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(Widen(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process)) {
    end.how = "\"" + program + "\" did not start: " + SystemErrorText(GetLastError());
    return end;
  }
  end.started = true;
  CloseHandle(process.hThread);
  DWORD code = 0;
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.hProcess, &code)) {
    end.how = "waiting for it failed: " + SystemErrorText(GetLastError());
  } else {
    end.exitStatus = static_cast<int>(code);
    end.how = "exited with " + std::to_string(code);
  }
  CloseHandle(process.hProcess);
  return end;
}

}  // namespace quillane::platform
