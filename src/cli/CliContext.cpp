/*
 * Builds the context of the running process: the PATH search path, whether stderr is a terminal,
 * the platform's stop-request hook, and the settings file's UTF-8 path.
 */
#include "cli/CliContext.h"

#include "app/SettingsFile.h"
#include "platform/ConfigFolder.h"
#include "platform/Console.h"
#include "platform/Environment.h"
#include "platform/StopRequests.h"
#include "platform/Utf8Path.h"

namespace quillane {

CliContext ProcessCliContext() {
  CliContext context;
  context.path = platform::ProgramSearchPath();
  context.errIsTerminal = platform::StderrIsTerminal();
  context.whenStopRequested = &platform::WhenStopRequested;
  // Without a configuration folder, settingsFile stays nullopt, so no settings are read.
  if (const auto folder = platform::UserConfigFolder())
    context.settingsFile = platform::PathToUtf8(*folder / kSettingsFileName);
  return context;
}

}  // namespace quillane
