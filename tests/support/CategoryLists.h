#pragma once

// The ids and the names of a list of categories, each as one list, for comparing with what a
// test expects or with the combo box's entries.

#include <cstdint>
#include <vector>

#include "directory/CategoryLoader.h"
#include "text/Text.h"

namespace quillane::support {

inline std::vector<std::int64_t> CategoryIds(const std::vector<Category>& categories) {
  std::vector<std::int64_t> ids;
  for (const Category& category : categories)
    ids.push_back(category.id);
  return ids;
}

inline std::vector<Text> CategoryNames(const std::vector<Category>& categories) {
  std::vector<Text> names;
  for (const Category& category : categories)
    names.push_back(category.name);
  return names;
}

}  // namespace quillane::support
