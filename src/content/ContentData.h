// The designer data files of src/content/data, carried inside the binary.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentData {
 public:
  // The bytes of data file `name` (e.g. "links.json"), or nullopt and one error line.
  static std::optional<std::string> Read(std::string_view name);
  static std::vector<std::string> Names();
};
