/*
 * Starts the program with CreateProcessW, refusing batch files, and waits for it to end. The
 * command line is built from the arguments by WindowsCommandLine. With ProgramErrors::Keep the
 * child's stderr is the write end of an inheritable pipe, whose read end is drained before the
 * wait.
 */
#include "platform/KeptTail.h"
#include "platform/ProcessRun.h"
#include "platform/WideText.h"
#include "platform/WindowsCommandLine.h"

namespace quillane::platform {
namespace {

// Lowercases the last four characters, ASCII only: "Play.CMD" ends in ".cmd" and is refused.
bool IsBatchFile(const std::string& program) {
  if (program.size() < 4) return false;
  std::string extension = program.substr(program.size() - 4);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == ".bat" || extension == ".cmd";
}

// Reads the pipe to its end, keeping the last kKeptErrors bytes.
std::string ReadToEnd(HANDLE pipe) {
  KeptTail kept;
  char piece[4096];
  DWORD got = 0;
  while (ReadFile(pipe, piece, sizeof piece, &got, nullptr) && got > 0)
    kept.Add({piece, got});
  return kept.Take();
}

}  // namespace

ProcessEnd RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                      ProgramErrors errors) {
  ProcessEnd end;
  if (IsBatchFile(program)) {
    end.how = "\"" + program + "\" is a batch file, whose arguments cmd.exe would read as commands";
    return end;
  }
  std::wstring commandLine = Widen(WindowsCommandLine(arguments));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (errors == ProgramErrors::Keep) {
    // Only the write end is inherited, and only it is handed over.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
      end.how = "no pipe for its errors: " + SystemErrorText(GetLastError());
      return end;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // With STARTF_USESTDHANDLES all three handles come from startup, so input and output are
    // passed on as ours.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = writeEnd;
  }
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, hence the non-const buffer. Handles are
  // inherited only when a pipe is handed over.
  const BOOL started = CreateProcessW(Widen(program).c_str(), commandLine.data(), nullptr, nullptr,
                                      errors == ProgramErrors::Keep ? TRUE : FALSE, 0, nullptr,
                                      nullptr, &startup, &process);
  // Kept at once, before CloseHandle can change the last error.
  const DWORD startError = GetLastError();
  // Closing our write end lets ReadFile see the pipe's end once the program, and whatever
  // inherited the handle, has closed theirs.
  if (writeEnd != nullptr) CloseHandle(writeEnd);
  if (!started) {
    if (readEnd != nullptr) CloseHandle(readEnd);
    end.how = "\"" + program + "\" did not start: " + SystemErrorText(startError);
    return end;
  }
  end.started = true;
  CloseHandle(process.hThread);
  if (readEnd != nullptr) {
    end.errors = ReadToEnd(readEnd);
    CloseHandle(readEnd);
  }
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
