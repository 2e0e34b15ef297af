/*
 * Picks a stream row by its quality name as the console shows it, comparing each row's ConsoleCell
 * text with the typed name. When nothing matches, it builds the line that lists the names on
 * offer.
 */
#include "cli/QualityChoice.h"

#include "cli/ConsoleText.h"

namespace quillane {

std::optional<StreamRow> ChooseRow(const std::vector<StreamRow>& rows,
                                   const std::optional<std::string>& quality) {
  if (rows.empty()) return std::nullopt;
  if (!quality || *quality == "best") return rows.front();
  for (const StreamRow& row : rows) {
    if (ConsoleCell(row.quality) == *quality) return row;
  }
  return std::nullopt;
}

std::string NoSuchQualityReason(const std::vector<StreamRow>& rows,
                                const std::optional<std::string>& quality) {
  if (rows.empty()) return "the room lists no stream";
  std::string names;
  for (const StreamRow& row : rows) {
    if (!names.empty()) names += ", ";
    names += ConsoleCell(row.quality);
  }
  // An absent quality shows as empty quotes.
  return "the room has no quality \"" + quality.value_or("") + "\"; it has: " + names;
}

}  // namespace quillane
