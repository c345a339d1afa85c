#pragma once
// Finding the table entry nearest to a typed text: by value when both read as
// numbers, by a byte distance otherwise.
#include <string>
#include <vector>

namespace GT {

// Index in entries (not empty) of the nearest entry; -1 for an empty list.
int FindNearest(const std::string& value, const std::vector<std::string>& entries);
// Numbers (by value) before other texts (by byte order), both in lower case.
bool NumberOrTextLess(const std::string& a, const std::string& b);
double ValueDistance(const std::string& a, const std::string& b);
int TextDistance(const std::string& a, const std::string& b);
std::string KeepNumberChars(const std::string& text);
bool NumberStringLess(const std::string& a, const std::string& b);

}  // namespace GT
