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
  void SetColumn(int column) { m_column = column == 1 ? 1 : 0; }
  int GetColumn() const { return m_column; }
  void SetText(int column, int code, const std::string& text);
  void SetCode(const std::string& name, int code) { m_names[name] = code; }
  void RemoveName(const std::string& name) { m_names.erase(name); }
  void RemoveText(int column, int code);
  void Clear();
  bool IsComplete() const;

 private:
  static bool IsColumn(int column) { return column == 0 || column == 1; }

  int m_column = 0;
  std::map<int, std::string> m_texts[2];
  std::map<std::string, int> m_names;
};

}  // namespace GT
