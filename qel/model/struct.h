#pragma once
// Structs of the parameter tree: roots are device address spaces, nodes group structs, leaves
// hold a block of bytes and the values that view it.
#include <istream>
#include <ostream>
#include <vector>

#include "qel/model/buffer.h"
#include "qel/model/value.h"

class CQelStruct : public CQelBuffer {
 public:
  enum Kind { KindRoot = 0, KindNode = 1, KindLeaf = 2, KindMidi = 3 };

  CQelStruct() = default;
  CQelStruct(const CQelStruct&) = default;
  CQelStruct& operator=(const CQelStruct&) = delete;
  virtual ~CQelStruct() = default;

  // 0 root, 1 node, 2 leaf; the MIDI struct (3) is made by the MIDI link. Null otherwise.
  static CQelStruct* Create(int kind);

  const std::string& GetName() const override;
  void SetRange(const CQelAddressRange& range) override;
  const CQelAddressRange& GetRange() const override;
  void Dump(GT::ITextOut& out) const override;
  void DumpName(GT::ITextOut& out) const override;
  void ReadText(std::istream& in, bool namesRow) override;
  void WriteText(std::ostream& out, bool namesRow) const override;
  using CQelBuffer::Associate;
  // Binds a node or leaf below `parent`; the base only stores the owner.
  virtual bool Associate(CQelSystemObject* owner, CQelStruct* parent);

  virtual int GetKind() const = 0;
  virtual const std::vector<CQelStruct*>* GetChildStructs() const { return nullptr; }
  virtual std::vector<CQelStruct*>* GetChildStructs() { return nullptr; }
  virtual const std::vector<CQelValue>* GetValues() const { return nullptr; }
  virtual std::vector<CQelValue>* GetValues() { return nullptr; }
  virtual const std::vector<uint8_t>* GetData() const { return nullptr; }
  virtual std::vector<uint8_t>* GetData() { return nullptr; }
  // Copies the part of `bytes` (the bytes of `range`, relative to the parent) that falls into
  // this struct into the leaves below and lists the values touched.
  virtual bool WriteRange(const CQelAddressRange& range, const uint8_t* bytes,
                          std::vector<CQelValue*>& touched);
  virtual bool FindValue(const std::string& name, CQelValue*& value);
  virtual bool FindStruct(const std::string& name, CQelStruct*& found);
  virtual bool SendToMidi() const;
  virtual CQelStruct* Clone() const = 0;

  static std::vector<CQelStruct*> CloneChildren(const std::vector<CQelStruct*>& children);
  static void DeleteChildStructs(std::vector<CQelStruct*>& children);
  void ResetToDefaults();
  void RepairValues(bool useDefault, GT::ITextOut& out);
  bool WriteData(std::ostream& out) const;
  int CountLeafStructs() const;

  const CQelBufferDefinition* GetDefinition() const { return m_definition; }
  void SetDefinition(CQelBufferDefinition* definition) { m_definition = definition; }

 protected:
  CQelBufferDefinition* m_definition = nullptr;
};

// The rest of `name` after `own` and a ".", the empty text when it equals `own`, null otherwise.
const char* SkipNamePrefix(const char* name, const std::string& own);

class CQelRootStruct : public CQelStruct {
 public:
  CQelRootStruct() = default;
  ~CQelRootStruct() override;

  CQelBuffer* GetParent() const override { return nullptr; }
  bool Associate(CQelSystemObject* owner) override;
  int GetKind() const override { return KindRoot; }
  const std::vector<CQelStruct*>* GetChildStructs() const override { return &m_children; }
  std::vector<CQelStruct*>* GetChildStructs() override { return &m_children; }
  CQelStruct* Clone() const override;

  IQelMidiOutput* m_midiOutput = nullptr;  // not owned; null while no output port is bound
  bool m_modified = false;

 protected:
  CQelRootStruct(const CQelRootStruct& other);
  std::vector<CQelStruct*> m_children;
};

class CQelNodeStruct : public CQelStruct {
 public:
  CQelNodeStruct() = default;
  ~CQelNodeStruct() override;

  CQelBuffer* GetParent() const override { return m_parent; }
  bool Associate(CQelSystemObject* owner, CQelStruct* parent) override;
  int GetKind() const override { return KindNode; }
  const std::vector<CQelStruct*>* GetChildStructs() const override { return &m_children; }
  std::vector<CQelStruct*>* GetChildStructs() override { return &m_children; }
  CQelStruct* Clone() const override;

 private:
  CQelNodeStruct(const CQelNodeStruct& other);
  std::vector<CQelStruct*> m_children;
  CQelStruct* m_parent = nullptr;
};

class CQelLeafStruct : public CQelStruct {
 public:
  CQelLeafStruct() = default;

  CQelBuffer* GetParent() const override { return m_parent; }
  bool Associate(CQelSystemObject* owner, CQelStruct* parent) override;
  int GetKind() const override { return KindLeaf; }
  const std::vector<CQelValue>* GetValues() const override { return &m_values; }
  std::vector<CQelValue>* GetValues() override { return &m_values; }
  const std::vector<uint8_t>* GetData() const override { return &m_data; }
  std::vector<uint8_t>* GetData() override { return &m_data; }
  bool WriteRange(const CQelAddressRange& range, const uint8_t* bytes,
                  std::vector<CQelValue*>& touched) override;
  bool FindValue(const std::string& name, CQelValue*& value) override;
  bool FindStruct(const std::string& name, CQelStruct*& found) override;
  bool SendToMidi() const override;
  CQelStruct* Clone() const override;

 private:
  CQelLeafStruct(const CQelLeafStruct& other);
  std::vector<CQelValue> m_values;
  std::vector<uint8_t> m_data;
  CQelStruct* m_parent = nullptr;
};
