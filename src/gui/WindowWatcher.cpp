#include "gui/WindowWatcher.h"

#include "gui/QtExecutor.h"
#include "platform/Utf8Path.h"

namespace quillane {
namespace {

WatchPlan WindowPlan(const std::filesystem::path& folder) {
  WatchPlan plan;
  plan.nameTemplate = platform::PathToUtf8(folder / "{room}" / "{room}-{date}-{time}.flv");
  return plan;
}

}  // namespace

WindowWatcher::WindowWatcher(RecordingService& service,
                             std::optional<std::filesystem::path> listPath,
                             const std::filesystem::path& folder)
    : controller_(service, WindowPlan(folder), std::move(listPath)),
      subscription_(service.Subscribe(PostTo(&context_), [this](const JobEvent& event) {
        if (controller_.Apply(event)) Changed();
      })) {}

void WindowWatcher::Start() {
  controller_.Start();
  Changed();
}

void WindowWatcher::Add(const WatchEntry& entry) {
  controller_.Add(entry);
  Changed();
}

void WindowWatcher::Stop(const std::string& room) {
  controller_.Stop(room);
  Changed();
}

void WindowWatcher::Remove(const std::string& room) {
  controller_.Remove(room);
  Changed();
}

void WindowWatcher::StopAll() {
  controller_.StopAll();
}

void WindowWatcher::Changed() {
  if (changed_) changed_();
}

}  // namespace quillane
