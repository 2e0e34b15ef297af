/*
 * Repairs one picked FLV into files named by a template. When the request asks for MP4, each
 * written file is then converted in turn, on the caller's thread, and each conversion is recorded.
 */
#include "service/FileRepair.h"

#include "platform/Utf8Path.h"
#include "record/Mp4Conversion.h"

namespace quillane {

std::filesystem::path RepairedName(const std::filesystem::path& input) {
  std::filesystem::path name = input;
  // stem drops only the last extension, and the directory is kept: "a.b.flv" gives
  // "a.b.repaired.flv".
  name.replace_filename(input.stem().native() + std::filesystem::path(".repaired.flv").native());
  return name;
}

RepairOutcome RepairFile(const RepairRequest& request) {
  OutputPlan plan;
  plan.nameTemplate =
      request.output.empty() ? platform::PathToUtf8(RepairedName(request.input)) : request.output;
  plan.segmentTime = request.segmentTime;
  plan.segmentSize = request.segmentSize;
  RepairResult repaired = RepairFlv(request.input, std::move(plan));

  RepairOutcome outcome;
  // A failure and files may come together; both are passed on as they are.
  outcome.failure = std::move(repaired.failure);
  outcome.report = repaired.report;
  for (const std::filesystem::path& file : repaired.files) {
    if (!request.conversion.mp4) {
      outcome.files.push_back(file);
      continue;
    }
    Mp4Conversion made = ConvertToMp4(file, request.conversion.keepFlv);
    // After a failed conversion the FLV is the file listed, and its entry in conversions says why.
    outcome.files.push_back(made.failure ? file : made.mp4);
    outcome.conversions.push_back(
        {file, made.mp4, std::move(made.failure), std::move(made.flvKept)});
  }
  return outcome;
}

}  // namespace quillane
