#pragma once
// The application's named access to one instance's parameter tree. Looking a name up walks the
// whole tree, so every name the application works with is bound once, when the instance is
// made, and kept here. The instance's buffer object owns the accessor.
#include <cstddef>
#include <string>

#include "qel/model/buffer_handler.h"

class CQelBufferObject;
class CQelStruct;
class CQelValue;

// Every getter answers null here; the application's accessor answers what it bound.
class CBufferAccessor : public CQelBufferAccessor {
 public:
  virtual CQelStruct* GetPatch() const { return nullptr; }
  virtual CQelValue* GetKeyHold() const { return nullptr; }
  virtual CQelValue* GetTempo() const { return nullptr; }
  virtual CQelValue* GetNoteValue() const { return nullptr; }
  virtual CQelValue* GetVelocitySense() const { return nullptr; }
  virtual CQelValue* GetSampleRate() const { return nullptr; }
  virtual CQelValue* GetBankId() const { return nullptr; }
  virtual CQelValue* GetPatchId() const { return nullptr; }
  virtual CQelValue* GetPatchManagerValue() const { return nullptr; }
  virtual CQelValue* GetPatchListMain() const { return nullptr; }
  virtual CQelValue* GetPatchListSub() const { return nullptr; }
  virtual CQelValue* GetSetup() const { return nullptr; }
  virtual CQelStruct* GetVstCc() const { return nullptr; }
};

class CBufferAccessorA : public CBufferAccessor {
 public:
  static constexpr int kPatchNameCharacters = 8;

  // A new accessor, bound to nothing.
  static CBufferAccessorA* Create();

  // Binds every name; a name the tree lacks stays null. Binding never fails.
  void SetBufferObject(CQelBufferObject* bufferObject) override { Bind(bufferObject); }
  void Bind(CQelBufferObject* bufferObject);

  CQelStruct* GetPatch() const override { return m_structs[Patch]; }
  CQelValue* GetKeyHold() const override { return m_values[KeyHold]; }
  CQelValue* GetTempo() const override { return m_values[Tempo]; }
  CQelValue* GetNoteValue() const override { return m_values[NoteValue]; }
  CQelValue* GetVelocitySense() const override { return m_values[VelocitySense]; }
  CQelValue* GetSampleRate() const override { return m_values[SampleRate]; }
  CQelValue* GetBankId() const override { return m_values[BankId]; }
  CQelValue* GetPatchId() const override { return m_values[PatchId]; }
  CQelValue* GetPatchManagerValue() const override { return m_values[PatchManager]; }
  CQelValue* GetPatchListMain() const override { return m_values[PatchListMain]; }
  CQelValue* GetPatchListSub() const override { return m_values[PatchListSub]; }
  CQelValue* GetSetup() const override { return m_values[Setup]; }
  CQelStruct* GetVstCc() const override { return m_structs[VstCc]; }

  virtual CQelStruct* GetPatch2() const { return m_structs[Patch2]; }
  virtual CQelStruct* GetPatch3() const { return m_structs[Patch3]; }
  virtual CQelValue* GetPatchName() const { return m_values[PatchName]; }
  // Four characters of the name as one number; null outside 0..7.
  virtual CQelValue* GetPatchNameCharacter(int index) const;
  virtual CQelValue* GetLfoRate() const { return m_values[LfoRate]; }
  virtual CQelValue* GetLfoRateHigh() const { return m_values[LfoRateHigh]; }
  virtual CQelValue* GetVcfCutoff() const { return m_values[VcfCutoff]; }
  virtual CQelValue* GetVcfCutoffHigh() const { return m_values[VcfCutoffHigh]; }
  virtual CQelStruct* GetSystemCommon() const { return m_structs[SystemCommon]; }
  virtual CQelStruct* GetSetupArp() const { return m_structs[SetupArp]; }
  virtual CQelStruct* GetSetupDriftex() const { return m_structs[SetupDriftex]; }
  virtual CQelStruct* GetSynthCommon() const { return m_structs[SynthCommon]; }
  virtual CQelStruct* GetUserPatch() const { return m_structs[UserPatch]; }
  virtual CQelStruct* GetUserPatch2() const { return m_structs[UserPatch2]; }
  virtual CQelStruct* GetUserPatch3() const { return m_structs[UserPatch3]; }
  virtual CQelStruct* GetDmSystemCommon() const { return m_structs[DmSystemCommon]; }
  virtual CQelStruct* GetDmSetupArp() const { return m_structs[DmSetupArp]; }
  virtual CQelStruct* GetDmSetupDriftex() const { return m_structs[DmSetupDriftex]; }
  virtual CQelStruct* GetDmSynthCommon() const { return m_structs[DmSynthCommon]; }

  // Looks up every name of a name pattern and stores the results (null when absent) in
  // table[i + inner x (k + middle x j)]. With all counts 1 `name` is taken as it is;
  // otherwise each "%d" in it takes, in order, j (when outer > 1), k (when middle or outer
  // > 1) and i.
  void FindStructs(const std::string& name, CQelStruct** table, int outer, int middle,
                   int inner) const;
  void FindValues(const std::string& name, CQelValue** table, int outer, int middle,
                  int inner) const;

 private:
  enum StructSlot {
    Patch,
    Patch2,
    Patch3,
    SystemCommon,
    SetupArp,
    SetupDriftex,
    SynthCommon,
    UserPatch,
    UserPatch2,
    UserPatch3,
    DmSystemCommon,
    DmSetupArp,
    DmSetupDriftex,
    DmSynthCommon,
    VstCc,
    StructCount
  };
  enum ValueSlot {
    PatchName,
    PatchNameCharacter0,
    KeyHold = PatchNameCharacter0 + kPatchNameCharacters,
    LfoRate,
    LfoRateHigh,
    VcfCutoff,
    VcfCutoffHigh,
    Tempo,
    NoteValue,
    VelocitySense,
    SampleRate,
    BankId,
    PatchId,
    PatchManager,
    PatchListMain,
    PatchListSub,
    Setup,
    ValueCount
  };

  CBufferAccessorA() = default;

  CQelStruct* m_structs[StructCount] = {};
  CQelValue* m_values[ValueCount] = {};
};

// The application accessor a buffer object owns; null before the module has handed it one.
CBufferAccessorA* GetApplicationAccessor(const CQelBufferObject* bufferObject);

// Shortcuts of the buffer handler: null without an accessor or without the name.
CQelValue* GetLfoRate(const CQelBufferObject* bufferObject);
CQelValue* GetLfoRateHigh(const CQelBufferObject* bufferObject);
CQelValue* GetVcfCutoff(const CQelBufferObject* bufferObject);
CQelValue* GetVcfCutoffHigh(const CQelBufferObject* bufferObject);
