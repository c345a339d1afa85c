#pragma once
#include <map>
#include <string>

namespace GT {

// The user-facing message texts by numeric code, in two language columns,
// read from a UTF-8 file of records: key line, column 0 text, column 1 text.
class CTextCodeTable {
 public:
  CTextCodeTable() = default;
  virtual ~CTextCodeTable() = default;

  virtual const std::string& GetText(int column, int code) const;
  virtual const std::string& GetTextByName(const std::string& name) const;
  virtual const std::string& GetTextByName(int column, const std::string& name) const;
  virtual const std::string& GetText(int code) const;

  // Replaces the whole table; false when the file cannot be opened (the table
  // is then empty).
  bool Load(const std::string& path, const std::map<std::string, int>& names);
  void SetColumn(int column) { column_ = column == 1 ? 1 : 0; }
  int GetColumn() const { return column_; }
  void SetText(int column, int code, const std::string& text);
  void SetCode(const std::string& name, int code) { names_[name] = code; }
  void RemoveName(const std::string& name) { names_.erase(name); }
  void RemoveText(int column, int code);
  void Clear();
  bool IsComplete() const;

 private:
  static bool IsColumn(int column) { return column == 0 || column == 1; }

  int column_ = 0;
  std::map<int, std::string> texts_[2];
  std::map<std::string, int> names_;
};

}  // namespace GT
