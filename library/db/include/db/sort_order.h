// The fixed sort orders of the library lists.  A list query pastes the
// chosen row's ORDER BY expression (never any outside text) and a direction
// from these tables into its SQL.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class SortOption {
 public:
  SortOption(std::u16string expression, std::u16string label, int32_t index)
      : expression_(std::move(expression)), label_(std::move(label)), index_(index) {}
  SortOption(const SortOption&) = default;
  SortOption& operator=(const SortOption&) = default;

  void assign(const SortOption& other) { *this = other; }
  const std::u16string& getExpression() const { return expression_; }
  const std::u16string& getLabel() const { return label_; }
  int32_t getIndex() const { return index_; }
  // Rows are the same when their indexes are; rows 6 and 9 share a label but differ.
  bool equals(const SortOption& other) const { return index_ == other.index_; }

 private:
  std::u16string expression_;
  std::u16string label_;
  int32_t index_;
};

struct SortDirection {
  SortDirection(std::u16string text, int32_t value) : text(std::move(text)), value(value) {}
  std::u16string text;  // "asc" or "desc"
  int32_t value;        // 1 or 2
};

// The fifteen rows, in index order.
std::span<const SortOption> sortOptionTable();
// "asc" (1) and "desc" (2).
std::span<const SortDirection> sortDirectionTable();

// The download order, the default of both remembered choices.
constexpr int32_t kDefaultSortIndex = 1;

// The first row whose expression equals `expression` exactly; row 1 when none does.
const SortOption& findSortOption(std::u16string_view expression);

// Reads a remembered sort choice: the row number written by
// `storedSortText`, or (older settings) a row's label, or a row's expression.
// Row 1 when the text names no row.
const SortOption& sortOptionFromStoredText(std::u16string_view text);
// What the settings store for a row: its index as a decimal text, so rows
// that share a label or an expression survive a restart.
std::u16string storedSortText(const SortOption& option);
