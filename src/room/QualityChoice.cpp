/*
 * Picks a stream row for a quality name by converting each row's GBK quality to UTF-8 and
 * comparing it with the name; the substitution text, in Chinese, names the missing quality and the
 * one recorded.
 */
#include "room/QualityChoice.h"

#include "text/CodePage.h"

namespace quillane {

QualityChoice ChooseQuality(const std::vector<StreamRow>& rows,
                            const std::optional<std::string>& quality, MissingQuality missing) {
  if (rows.empty()) return {};
  // Rows are not searched for these names; the first row is taken without a substitution mark.
  if (!quality || quality->empty() || *quality == "best") return {rows.front(), false};
  for (const StreamRow& row : rows) {
    if (GbkToUtf8(row.quality) == *quality) return {row, false};
  }
  if (missing == MissingQuality::Refuse) return {};
  return {rows.front(), true};
}

std::string QualitySubstitutionText(const std::string& asked, const Text& recorded) {
  return "画质 " + asked + " 不存在，录制 " + GbkToUtf8(recorded);
}

}  // namespace quillane
