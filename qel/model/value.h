/*
 * Declares a value's definition, which holds its kind, limits, defaults and an optional table
 * between indexes and numbers. It also declares CQelValue, which pairs a definition pointer with a
 * pointer into its parent leaf struct's bytes. Only CQelValue's own members and its friend
 * CQelLeafStruct can set the byte and parent pointers.
 */
#pragma once
// Values: typed views onto ranges of a leaf struct's bytes.
#include <cstdint>
#include <string>

#include "qel/model/buffer.h"
#include "qel/model/value_kind.h"

class CQelIntegerTable;
class CQelLeafStruct;

class CQelValueDefinition : public CQelBufferDefinition {
 public:
  // The defaults describe an unsigned int1x7 spanning 0..127, with the default at its centre, 64.
  int32_t kind = QelValueKind::Int1x7;
  int32_t minimum = 0;
  int32_t maximum = 127;
  int32_t defaultNumber = 64;
  std::string defaultText;
  // When set, indexes map through this table instead of counting from minimum; the definition's
  // default destructor does not delete it.
  const CQelIntegerTable* numberTable = nullptr;

  CQelValueDefinition() = default;
  CQelValueDefinition(std::string name, const CQelAddressRange& range, int32_t kind,
                      int32_t minimum, int32_t maximum, int32_t defaultNumber,
                      std::string defaultText, const CQelIntegerTable* numberTable);

  bool IsInteger() const { return QelValueKind::IsInteger(kind); }
  bool IsString() const { return QelValueKind::IsString(kind); }
  // Signedness follows from the limits alone: any negative minimum makes GetNumber sign-extend.
  bool IsSigned() const { return minimum < 0; }
  int32_t IndexToNumber(int32_t index) const;
  int32_t NumberToIndex(int32_t number) const;
  int32_t GetDefaultIndex() const { return NumberToIndex(defaultNumber); }
  int32_t GetIndexCount() const;
};

class CQelValue : public CQelBuffer {
 public:
  CQelValue() = default;
  // Copies are shallow: both values then point at the same bytes and definition.
  CQelValue(const CQelValue&) = default;
  CQelValue& operator=(const CQelValue&) = default;
  ~CQelValue() = default;

  const std::string& GetName() const override;
  void SetRange(const CQelAddressRange& range) override;
  const CQelAddressRange& GetRange() const override;
  CQelBuffer* GetParent() const override;
  void Dump(GT::ITextOut& out) const override;
  void DumpName(GT::ITextOut& out) const override;
  void ReadText(std::istream& in, bool namesRow) override;
  void WriteText(std::ostream& out, bool namesRow) const override;
  bool Associate(CQelSystemObject* owner) override;
  virtual bool Associate(CQelSystemObject* owner, CQelLeafStruct* leaf);

  virtual const CQelValueDefinition* GetDefinition() const { return m_definition; }
  virtual int32_t GetKindClass() const;
  virtual void SetNumber(int32_t number);
  virtual void SetNumberClamped(int32_t number);
  virtual int32_t GetNumber() const;
  virtual void SetIndex(int32_t index);
  virtual void SetIndexClamped(int32_t index);
  virtual int32_t GetIndex() const;
  virtual void SetTextRaw(const std::string& text);
  virtual void SetText(const std::string& text);
  virtual std::string GetText() const;
  // The base versions store nothing: setting is ignored and getting returns nullptr.
  virtual void SetCustomData(void* data) {}
  virtual void* GetCustomData() const { return nullptr; }
  virtual bool SendToMidi() const;
  virtual void OnFlush() {}
  virtual void ResetToDefault();

  // Brings a number or text that lies outside the limits back inside and reports it.
  void Repair(bool useDefault, GT::ITextOut& out);

  void SetDefinition(CQelValueDefinition* definition) { m_definition = definition; }
  // Although the method is const, it gives write access to a definition that any copies share.
  CQelValueDefinition* GetMutableDefinition() const { return m_definition; }
  const uint8_t* GetBytes() const { return m_bytes; }
  // Size of the value's bytes; 0 while it has no definition.
  int32_t GetSize() const;

 private:
  friend class CQelLeafStruct;

  CQelLeafStruct* m_parent = nullptr;
  // Points into the parent's bytes rather than owning them; GetNumber and GetText give 0 or empty
  // text while it is nullptr.
  uint8_t* m_bytes = nullptr;
  CQelValueDefinition* m_definition = nullptr;
};
