#pragma once
// The script's named number and string tables, and the resource base they share.
#include <cstdint>
#include <string>
#include <vector>

#include "qel/model/element_definition.h"

// A named object built once per process from a script element.
class CQelResource {
 public:
  virtual ~CQelResource() = default;
  // Takes the "name" pair out of the list.
  virtual bool ReadAttributes(QelTagTextList& pairs);
  virtual bool WriteAttributes(QelTagTextList& pairs) const;
  virtual void ReportError(const std::string& message, const std::string& detail) const;
  virtual void ReportError(const std::string& message) const;

  const std::string& GetName() const { return m_name; }

 protected:
  std::string m_name;
};

template <typename T>
class CQelTable : public CQelResource {
 public:
  // Indices outside the table are clamped to it; an empty table gives an empty item.
  const T& GetAt(int index) const {
    static const T empty{};
    if (m_items.empty()) return empty;
    if (index < 0) index = 0;
    if (index >= static_cast<int>(m_items.size())) index = static_cast<int>(m_items.size()) - 1;
    return m_items[static_cast<size_t>(index)];
  }
  // The first equal item, or the number of items when none is.
  virtual int IndexOf(const T& item) const {
    for (size_t i = 0; i < m_items.size(); ++i)
      if (m_items[i] == item) return static_cast<int>(i);
    return static_cast<int>(m_items.size());
  }
  virtual int GetCount() const { return static_cast<int>(m_items.size()); }

 protected:
  std::vector<T> m_items;
};

// Maps the indices of a value to its numbers. One row with one number per index, or (when
// two-dimensional) one row per index holding every number that shows as that index.
class CQelIntegerTable : public CQelTable<std::vector<int32_t>> {
 public:
  bool ReadAttributes(QelTagTextList& pairs) override;
  bool WriteAttributes(QelTagTextList& pairs) const override;
  int GetCount() const override { return GetIndexCount(); }

  int GetIndexCount() const;
  // The number of an index; indices outside the table are clamped to it.
  int32_t GetAt(int index) const;
  const std::vector<int32_t>& GetRowAt(int index) const { return CQelTable::GetAt(index); }
  // The index of a number. A number the table lacks maps to the index of the nearest number
  // (the first on a tie), so the result is always an index of the table.
  int IndexOfNumber(int32_t number) const;
  bool IsTwoDimensional() const { return m_twoDimensional; }

 private:
  bool m_twoDimensional = false;
};

class CQelStringTable : public CQelTable<std::string> {
 public:
  bool ReadAttributes(QelTagTextList& pairs) override;
  bool WriteAttributes(QelTagTextList& pairs) const override;
  // Binary search over texts in ascending numeric order: the last not after `text`, else 0.
  int FindNumeric(const std::string& text) const;
  const std::vector<std::string>& GetStrings() const { return m_items; }
};
