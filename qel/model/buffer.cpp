/*
 * Provides the behaviour shared by all nodes of the parameter tree: walking the parent chain to
 * find the root, building the dotted absolute name and the absolute range, and writing errors and
 * dumps to the monitor text output. The absolute begin is the node's own begin plus every
 * ancestor's begin. SetAbsoluteRange subtracts that same chain, so the two undo each other as long
 * as the ancestors do not move. CQelBufferRelocator relies on this pair to move a buffer for a
 * while and put it back when it is destroyed.
 */
#include "qel/model/buffer.h"

#include <cstdio>

#include "qel/model/monitor_out.h"

namespace {

// Writes four hexadecimal 7-bit groups separated by spaces, so 160 becomes "00 00 01 20". Each
// group is at most 0x7F, which makes two digits plus the terminator fit in text[4].
void AppendPacked(std::string& line, CQelAddress address) {
  const std::vector<uint8_t> bytes = address.Pack7Bit(4);
  char text[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(text, sizeof text, "%02X", bytes[i]);
    if (i) line += ' ';
    line += text;
  }
}

}  // namespace

CQelBuffer* CQelBuffer::GetRoot() const {
  const CQelBuffer* buffer = this;
  while (CQelBuffer* parent = buffer->GetParent()) buffer = parent;
  // The walk starts from a const this, hence the const_cast. A node without a parent returns
  // itself.
  return const_cast<CQelBuffer*>(buffer);
}

void CQelBuffer::ReportError(const std::string& message, const std::string& name,
                             const std::string& text) const {
  GetMonitorTextOut().Printf("%s : %s : %s\n", message.c_str(), name.c_str(), text.c_str());
}

void CQelBuffer::ReportError(const std::string& message, const std::string& name) const {
  GetMonitorTextOut().Printf("%s : %s\n", message.c_str(), name.c_str());
}

std::string CQelBuffer::DumpLine() const {
  const CQelAddressRange range = GetAbsoluteRange();
  std::string line = GetAbsoluteName() + ", begin=";
  AppendPacked(line, range.begin);
  line += ", end=";
  AppendPacked(line, range.end);
  line += ", size=" + std::to_string(range.GetSize());
  return line;
}

void CQelBuffer::Dump(GT::ITextOut& out) const { out.Write(DumpLine() + "\n"); }

void CQelBuffer::DumpName(GT::ITextOut& out) const { out.Write(GetAbsoluteName() + "\n"); }

bool CQelBuffer::Associate(CQelSystemObject* owner) {
  // The base class only stores the owner and always succeeds.
  m_owner = owner;
  return true;
}

std::string CQelBuffer::GetAbsoluteName() const {
  std::string name = GetName();
  // Each ancestor's name is put in front, which gives names like "root.struct.value". A node
  // without a parent yields just its own name.
  for (const CQelBuffer* b = GetParent(); b; b = b->GetParent()) name = b->GetName() + "." + name;
  return name;
}

CQelAddressRange CQelBuffer::GetAbsoluteRange() const {
  const CQelAddressRange& own = GetRange();
  CQelAddress begin = own.begin;
  // The ancestors' relative begins are added up with 32-bit wrap. The end then uses the node's own
  // size, so the size never changes.
  for (const CQelBuffer* b = GetParent(); b; b = b->GetParent()) begin += b->GetRange().begin;
  CQelAddress end = begin;
  end += own.GetSize();
  return CQelAddressRange(begin, end);
}

void CQelBuffer::SetAbsoluteRange(const CQelAddressRange& range) {
  CQelAddress begin = range.begin;
  // This subtracts the same chain that GetAbsoluteRange adds. For example, a parent at 0x100 and
  // an absolute begin of 0x120 give a relative begin of 0x20.
  for (const CQelBuffer* b = GetParent(); b; b = b->GetParent()) begin -= b->GetRange().begin;
  CQelAddress end = begin;
  end += range.GetSize();
  SetRange(CQelAddressRange(begin, end));
}

bool CQelBuffer::IsDescendantOf(const CQelBuffer* ancestor) const {
  // The walk starts at the parent, so a buffer is not its own descendant, and a null ancestor
  // always gives false.
  for (const CQelBuffer* b = GetParent(); b; b = b->GetParent())
    if (b == ancestor) return true;
  return false;
}

CQelBufferRelocator::CQelBufferRelocator(CQelBuffer& buffer, CQelAddress address)
    : m_buffer(buffer), m_saved(buffer.GetAbsoluteRange()) {
  CQelAddress end = address;
  end += m_saved.GetSize();
  // For example, a buffer at the absolute range [0x100,0x110) moved to 0x200 gets [0x200,0x210).
  // The saved absolute range is converted back against whatever the parents' ranges are at
  // destruction time.
  buffer.SetAbsoluteRange(CQelAddressRange(address, end));
}

CQelBufferRelocator::~CQelBufferRelocator() { m_buffer.SetAbsoluteRange(m_saved); }
