#pragma once

// The site's categories, read from its category page.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "http/ConnectionSettings.h"
#include "http/FetchFailure.h"
#include "text/Text.h"

namespace quillane {

struct Category {
  // The id the page writes in digits, read as a decimal integer: leading zeros drop, and digits
  // past the 32-bit range read as its largest value rather than wrapping round.
  std::int64_t id = 0;
  Text name;  // the name, as the page writes it

  bool operator==(const Category&) const = default;
};

// Why the page that arrived gave no categories.
enum class CategoryReadProblem {
  None,
  NoCategoryBlock,  // the page holds no category list
  NoEntries,        // the list is there, but no entry of it could be read
};

struct CategoryResult {
  Text address;                         // the category page's address
  std::optional<FetchFailure> failure;  // why the download is not a success; nullopt when it is
  CategoryReadProblem readProblem = CategoryReadProblem::None;
  std::vector<Category> categories;  // in page order
  bool capped = false;               // the page names more categories than the list holds
};

// The expression that reads one category entry of the category page.
std::string_view CategoryPattern();

// Fetches the category page from the settings' origin and reads its categories.
CategoryResult LoadCategories(const ConnectionSettings& settings);

// The load's steps after the download: `page` is the category page as downloaded (UTF-8). The
// result's address and failure are left empty.
CategoryResult ReadCategoryPage(Text page);

}  // namespace quillane
