#pragma once
// Nodes of the parameter tree: every struct and value has a name and an address range relative
// to its parent, like a device's memory map.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "qel/model/address.h"
#include "toolkit/text_out.h"

class CQelSystemObject;

// The shared description {name, range} of a struct and the first part of a value definition.
class CQelBufferDefinition {
 public:
  std::string name;
  CQelAddressRange range;

  CQelBufferDefinition() = default;
  CQelBufferDefinition(std::string n, const CQelAddressRange& r) : name(std::move(n)), range(r) {}
  CQelBufferDefinition(const CQelBufferDefinition&) = delete;
  CQelBufferDefinition& operator=(const CQelBufferDefinition&) = delete;
  virtual ~CQelBufferDefinition() = default;
};

// Where a root struct's tree sends its data sets; the MIDI link's output ports implement it.
class IQelMidiOutput {
 public:
  virtual ~IQelMidiOutput() = default;
  virtual bool SendDataSet(CQelAddress address, const std::vector<uint8_t>& data) = 0;
};

class CQelBuffer {
 public:
  virtual const std::string& GetName() const = 0;
  virtual void SetRange(const CQelAddressRange& range) = 0;
  virtual const CQelAddressRange& GetRange() const = 0;
  virtual CQelBuffer* GetParent() const = 0;
  virtual CQelBuffer* GetRoot() const;
  virtual void ReportError(const std::string& message, const std::string& name,
                           const std::string& text) const;
  virtual void ReportError(const std::string& message, const std::string& name) const;
  virtual void Dump(GT::ITextOut& out) const;
  virtual void DumpName(GT::ITextOut& out) const;
  virtual void ReadText(std::istream& in, bool namesRow) {}
  virtual void WriteText(std::ostream& out, bool namesRow) const {}
  virtual bool Associate(CQelSystemObject* owner);

  CQelSystemObject* GetOwner() const { return m_owner; }
  std::string GetAbsoluteName() const;
  CQelAddressRange GetAbsoluteRange() const;
  void SetAbsoluteRange(const CQelAddressRange& range);
  bool IsDescendantOf(const CQelBuffer* ancestor) const;

 protected:
  CQelBuffer() = default;
  CQelBuffer(const CQelBuffer&) = default;
  CQelBuffer& operator=(const CQelBuffer&) = default;
  ~CQelBuffer() = default;

  // The dump line without its line break: name, absolute begin and end as 7-bit groups, size.
  std::string DumpLine() const;

  CQelSystemObject* m_owner = nullptr;
};

// Moves a buffer to another absolute address for its lifetime, then puts it back. The range
// lives in the shared definition, so every instance's buffer of that definition moves.
class CQelBufferRelocator {
 public:
  CQelBufferRelocator(CQelBuffer& buffer, CQelAddress address);
  ~CQelBufferRelocator();
  CQelBufferRelocator(const CQelBufferRelocator&) = delete;
  CQelBufferRelocator& operator=(const CQelBufferRelocator&) = delete;

 private:
  CQelBuffer& m_buffer;
  CQelAddressRange m_saved;
};
