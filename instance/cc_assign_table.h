#pragma once
// The parameter table of one plug-in instance: the parameter manifest's rows bound to the values
// of the instance's tree, so that the host, the state chunk and MIDI controllers can reach them,
// and the conversions between the host's normalized floats, controller values and the tree's
// integer numbers. It also holds the instance's controller assignments and MIDI learn. Every
// lookup is the instance's own: no state is shared between instances.
//
// Threads: Rebuild runs when the conductor attaches, before the instance renders. After that the
// rows are fixed; lookups and conversions may run on any thread. The controller assignments are
// changed on the UI thread and by chunk restore while the audio thread reads them: they live in
// atomics, so the audio thread's reads (FindByCc, GetCc, GetCcRecord) never lock. Writers
// serialize among themselves on a mutex the audio thread never takes.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/params/param_manifest.h"

class CQelBufferObject;
class CQelValue;

class CCcAssignTable {
 public:
  // Controllers of a MIDI channel; the map covers all of them.
  static constexpr int kControllerCount = 128;
  // Controllers 120 and above are channel mode messages and are never learned.
  static constexpr int kLearnableControllers = 120;
  // First integer of a controller record in the state chunk.
  static constexpr int32_t kCcRecordBase = 0x10000000;

  struct DefaultCcPair {
    std::string name;
    int32_t controller;
  };

  struct Entry {
    CQelValue* value = nullptr;  // null when the script has no value of the row's name
    uint8_t stored = 1;
    std::atomic<int32_t> cc{-1};
    uint8_t truncate = 0;
    int32_t hostIndex = -1;
    // The value's parameter code, taken when the row is built (-1 without a value), so that
    // the audio thread reads a plain number instead of walking the tree.
    int32_t code = -1;
    // The other row of a level pair (-1 for none); `level` marks the row that holds the pair's
    // level as the bits of a float 0..1.
    int32_t partner = -1;
    uint8_t level = 0;
  };

  // A level pair: an 8-bit source and the same setting at full resolution, a float level 0..1
  // held as its bits. The two always agree: the source is the level x 255, rounded.
  struct LevelPair {
    std::string source;
    std::string level;
  };

  CCcAssignTable();
  ~CCcAssignTable();
  CCcAssignTable(const CCcAssignTable&) = delete;
  CCcAssignTable& operator=(const CCcAssignTable&) = delete;

  // Rows from the manifest and the instance's tree; the default controller mapping is in
  // force afterwards. A null buffer object gives rows without values.
  void Rebuild(CQelBufferObject* bufferObject);

  int GetCount() const { return static_cast<int>(m_rows.size()); }
  // Rows the host sees as parameters.
  int32_t GetHostCount() const { return m_hostCount; }

  // Lookups answer -1 for a key the table does not know.
  // The host index is fixed by the manifest, the same in every instance.
  static int FindByHostIndex(int32_t hostIndex);
  // Codes are this instance's: the script it was built from places its values.
  int FindByCode(int32_t code) const;
  int FindByValue(const CQelValue* value) const;
  // -1 while any row is learning.
  int FindByCc(int32_t controller) const;

  // Row accessors; an entry index outside the table answers as a row without value.
  CQelValue* GetValue(int entry) const;
  int32_t GetCode(int entry) const;
  const std::string& GetName(int entry) const;
  int32_t GetHostIndex(int entry) const;
  bool IsHostParameter(int entry) const { return GetHostIndex(entry) >= 0; }
  bool IsStored(int entry) const;
  // How the host shows the row; a row the manifest does not hold reads as a number.
  ParamDisplay GetDisplay(int entry) const;
  // The other row of the entry's level pair; -1 for a row of none.
  int GetPartner(int entry) const;
  bool IsLevel(int entry) const;
  // -1 while any row is learning.
  int32_t GetCc(int entry) const;
  // {kCcRecordBase + controller, code of the row assigned to it or -1}.
  std::pair<int32_t, int32_t> GetCcRecord(int32_t controller) const;

  // Conversions. Outside input is brought into range first: a normalized value that is not a
  // number counts as 0 and is held to [0, 1]; a controller value is held to 0..127. Numbers
  // are held to the value's range.
  float GetNormalized(int entry) const;
  // The same for a number given here instead of the value's own.
  float NumberToNormalized(int entry, int32_t number) const;
  int32_t NormalizedToInteger(int entry, float normalized) const;
  float CcValueToNormalized(int entry, int32_t ccValue) const;
  // A number for the row's value held to its range (a restored chunk may carry any number).
  int32_t ClampNumber(int entry, int32_t number) const;
  // What the partner of `entry` holds once `entry` holds `number`: its own `partnerNumber` while
  // the two agree, else the number that agrees. A row without partner answers `partnerNumber`.
  int32_t PartnerNumber(int entry, int32_t number, int32_t partnerNumber) const;
  // The two directions of a level pair. A level row's host value is the level itself, so that
  // the host's travel moves the level evenly.
  static int32_t LevelOfSource(int32_t source);
  static int32_t SourceOfLevel(int32_t bits);

  // Controller assignment and MIDI learn.
  void StartLearning(int entry);
  int GetLearning() const { return m_learning.load(std::memory_order_acquire); }
  bool Learn(int32_t controller);
  void Forget(int entry);
  // A negative map number clears every assignment; any other number installs the default map.
  void ApplyDefaultMapping(int32_t mapNumber);
  bool IsDefaultMapping(int32_t mapNumber) const;
  // A chunk's controller record; false when the key is not one (the record is a parameter's).
  bool AssignByCode(int32_t key, int32_t code);
  // Whether a chunk record's key names a controller (kCcRecordBase + 0..127).
  static bool IsCcRecordKey(int32_t key) {
    return static_cast<uint32_t>(key) - static_cast<uint32_t>(kCcRecordBase) <
           static_cast<uint32_t>(kControllerCount);
  }
  // Writes the assignments to "/CcAssign.txt" in the script folder; a diagnostic.
  void DumpAssignments() const;

  // The fixed lists the rows are built from; one object each for the process.
  static const std::vector<std::string>& GetParameterNames();
  static const std::vector<std::string>& GetHostParameterNames();
  static const std::vector<std::string>& GetUnstoredNames();
  static const std::vector<std::string>& GetTruncatingNames();
  static const std::vector<LevelPair>& GetLevelPairs();
  static const std::vector<DefaultCcPair>& GetDefaultCcMap(int32_t mapNumber);
  // The values the application accessor binds for the patch name; null where it has none.
  static std::vector<CQelValue*> GetNameCharacterValues(CQelBufferObject* bufferObject);
  static std::vector<CQelValue*> GetPatchNameValues(CQelBufferObject* bufferObject);

 private:
  const Entry* Row(int entry) const;
  // The controller the default map gives the row, -1 for none or for a row without value.
  int32_t DefaultController(int entry) const;
  void ClearAssignments();
  void InstallDefaultMapping();
  void SetCcRow(int32_t controller, int entry);

  std::vector<Entry> m_rows;
  int32_t m_hostCount = 0;
  std::map<const CQelValue*, int> m_valueMap;
  // (code, row) of every row with a value, by code.
  std::vector<std::pair<int32_t, int>> m_codeIndex;
  // The controllers in force: controller -> row, -1 when free.
  std::array<std::atomic<int32_t>, kControllerCount> m_ccMap;
  std::atomic<int32_t> m_learning{-1};
  // Serializes the writers of the assignments (UI thread and chunk restore).
  mutable std::mutex m_assignMutex;
};
