// Printing results: JSON for scripts, aligned tables for people.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vestrand::cli {

// Prints the value indented; text that is not valid UTF-8 is shown with replacement characters.
void PrintJson(const nlohmann::json& value);

// A table whose columns are as wide as their widest cell. Columns marked numeric are aligned right.
class Table {
 public:
  struct Column {
    std::string Header;
    bool Numeric = false;
  };
  explicit Table(std::vector<Column> columns) : columns_(std::move(columns)) {}
  void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
  void Print() const;

 private:
  std::vector<Column> columns_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace vestrand::cli
