#pragma once
// The editing core of one plug-in instance: its root and MIDI structs, and the protocol through
// which every edit passes: offered to the handlers (any may cancel), applied, marked changed and
// announced; the caller then completes it with TransmitChanges, UpdateViews and FlushChanges.
//
// Threads: the UI thread and the host's threads (opening, restoring state, closing) use the
// tree. The buffer object owns one recursive mutex; every public operation takes it, so single
// calls never overlap. A caller that needs a sequence to be seen as one (an edit and its
// completion, or reading values it then acts on) holds CQelBufferObject::CLock across it.
// Handlers run with the lock held and may edit the same buffer object. The audio thread never
// touches a buffer object.
#include <cstdint>
#include <istream>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qel/model/buffer_handler.h"
#include "qel/model/struct.h"
#include "qel/model/value.h"

class CQelSystemObject;

namespace GT {
class IProfile;
}

// One remembered value of the profile list.
struct QelProfileEntry {
  std::string name;  // absolute name
  int32_t kind = 0;  // 0 number, otherwise text
  int32_t number = 0;
  std::string text;

  bool operator==(const QelProfileEntry&) const = default;
};

class CQelBufferObject {
 public:
  explicit CQelBufferObject(CQelSystemObject* owner);
  // Deletes the structs; the accessor is deleted by Clear, handlers never.
  ~CQelBufferObject();
  CQelBufferObject(const CQelBufferObject&) = delete;
  CQelBufferObject& operator=(const CQelBufferObject&) = delete;

  class CLock {
   public:
    explicit CLock(const CQelBufferObject& object) : m_lock(object.m_mutex) {}

   private:
    std::lock_guard<std::recursive_mutex> m_lock;
  };

  // Deletes the accessor, empties the changed list and the exclusion set, forgets the handlers.
  void Clear();

  CQelSystemObject* GetOwner() const { return m_owner; }
  std::vector<CQelRootStruct*>& GetRootStructs() { return m_rootStructs; }
  const std::vector<CQelRootStruct*>& GetRootStructs() const { return m_rootStructs; }
  // MIDI structs are root structs of the MIDI link's own kind.
  std::vector<CQelRootStruct*>& GetMidiStructs() { return m_midiStructs; }
  const std::vector<CQelRootStruct*>& GetMidiStructs() const { return m_midiStructs; }

  // Owned: Clear deletes it.
  void SetBufferAccessor(CQelBufferAccessor* accessor);
  CQelBufferAccessor* GetBufferAccessor() const { return m_accessor; }

  // Edits. Numbers are stored without clamping; callers clamp where they need to.
  void SetValueNumbers(const std::vector<QelNumberPair>& pairs, bool final);
  void SetValueNumber(CQelValue* value, int32_t number, bool final);
  void SetValueIndex(CQelValue* value, int32_t index, bool final);
  void SetValueIndexes(const std::vector<std::pair<CQelValue*, int32_t>>& indexes, bool final);
  void SetValueText(CQelValue* value, const std::string& text);
  void SetValueTexts(const std::vector<QelTextPair>& pairs);
  void SetValueCustomData(CQelValue* value, void* data);
  void SetValuesCustomData(const std::vector<QelCustomDataPair>& pairs);
  // False for a struct without data or a byte count that differs; true also when cancelled.
  bool SetStructData(CQelStruct* leaf, const std::vector<uint8_t>& bytes);
  void ResetValuesToDefaults(const std::vector<CQelValue*>& values);
  void ResetValueToDefault(CQelValue* value);
  void ResetStructToDefaults(CQelStruct* target);
  // Reads every leaf below `target` from the stream, depth first; false at a short read (the
  // leaves read before stay changed).
  bool LoadStruct(CQelStruct* target, std::istream& in);
  // The values were already written by the caller (received MIDI data).
  bool ReceiveChanges(const std::vector<CQelValue*>& values);

  void MarkChanged(CQelBuffer* buffer);
  void MarkChangedList(const std::vector<CQelBuffer*>& buffers);
  void ExcludeFromTransmit(CQelValue* value);
  const std::vector<CQelBuffer*>& GetChangedList() const { return m_changed; }

  // Completion: none of the three may be called with something that marks values changed.
  bool TransmitChanges();
  bool UpdateViews();
  void FlushChanges();

  bool FindStruct(const std::string& name, CQelStruct*& found);
  bool FindRootStruct(const std::string& name, CQelRootStruct*& found);
  bool FindMidiStruct(const std::string& name, CQelRootStruct*& found);
  bool FindValue(const std::string& name, CQelValue*& found);

  // Developer dumps (buffer_dump.cpp): "buffer object", then the lines of every root struct and
  // every MIDI struct, indented; or the name tree of every root struct.
  void Dump(GT::ITextOut& out) const;
  void DumpNames(GT::ITextOut& out) const;

  // The remembered values under "BufferObject/Value".
  bool LoadProfileValues(std::vector<QelProfileEntry>& entries);
  void SaveProfileValues(const std::vector<QelProfileEntry>& entries);
  // False, storing nothing, when the list is unreadable or the value cannot be written into it
  // (a text that is blank or holds the list separator).
  bool StoreValueInProfile(CQelValue* value);
  bool RestoreProfileValues();

  // The settings profile the list lives in; null puts back the program's profile.
  static void SetProfile(GT::IProfile* profile);

  CQelBufferHandlerSet m_handlers;

 private:
  template <typename Pair>
  void ApplyPairs(const std::vector<Pair>& pairs, bool final);
  void SplitByClass(const std::vector<CQelValue*>& values, bool useDefaults,
                    std::vector<QelNumberPair>& numbers, std::vector<QelTextPair>& texts) const;
  bool LoadStructLocked(CQelStruct* target, std::istream& in);
  static GT::IProfile& Profile();

  mutable std::recursive_mutex m_mutex;
  CQelSystemObject* m_owner;
  std::vector<CQelRootStruct*> m_rootStructs;
  std::vector<CQelRootStruct*> m_midiStructs;
  std::vector<CQelBuffer*> m_changed;
  std::set<const CQelBuffer*> m_excluded;
  CQelBufferAccessor* m_accessor = nullptr;
};
