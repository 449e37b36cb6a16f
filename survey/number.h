#pragma once
// Numeric and text fields as every reader takes them.
#include <optional>
#include <string_view>

namespace survey {

// Optional sign, digits, optional '.' and digits (blanks around are trimmed); anything
// else is nothing: the record is damaged.
std::optional<double> ParseDecimal(std::string_view text);

// The field with leading and trailing blanks (space, tab) removed.
std::string_view Trim(std::string_view text);

}  // namespace survey
