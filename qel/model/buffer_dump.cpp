// The developer dumps of the parameter trees: what every instance's tree holds, as indented text.
#include "qel/model/buffer_manager.h"
#include "qel/model/buffer_object.h"

void CQelBufferManager::Dump(GT::ITextOut& out) const {
  // The recursive mutex keeps the list of buffer objects fixed during the walk. Each buffer object
  // also takes its own lock while it dumps.
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  out.Write("buffer manager\n");
  // The indent of 4 nests every object's output under the header, and the matching -4 restores it
  // for later writers.
  out.Indent(4);
  for (const CQelBufferObject* object : m_bufferObjects) object->Dump(out);
  out.Indent(-4);
}

void CQelBufferManager::DumpNames(GT::ITextOut& out) const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (const CQelBufferObject* object : m_bufferObjects) object->DumpNames(out);
}

void CQelBufferObject::Dump(GT::ITextOut& out) const {
  CLock lock(*this);
  out.Write("buffer object\n");
  out.Indent(4);
  for (const CQelRootStruct* root : m_rootStructs) root->Dump(out);
  // MIDI structs are dumped after the root structs. DumpNames, in contrast, lists only the root
  // structs.
  for (const CQelRootStruct* root : m_midiStructs) root->Dump(out);
  out.Indent(-4);
}

void CQelBufferObject::DumpNames(GT::ITextOut& out) const {
  CLock lock(*this);
  for (const CQelRootStruct* root : m_rootStructs) root->DumpName(out);
}
