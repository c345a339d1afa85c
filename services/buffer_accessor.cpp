/*
 * Binds the application's names in an instance's parameter tree to fixed slots once, then answers
 * them by slot. Bind stores the buffer object through the base class, then looks up every name:
 * directly, through a manifest row's path, or through a numbered pattern for the patch name
 * characters. FindStructs and FindValues expand a pattern into names with FillPattern and
 * ForEachName, and hand each name with its table slot to FindStruct or FindValue. Free functions
 * reach the accessor a buffer object owns and give null when it has none of this type.
 */
#include "services/buffer_accessor.h"

#include <new>

#include "engine/params/generated/param_rows.h"
#include "engine/params/param_manifest.h"
#include "qel/model/buffer_object.h"

namespace {

// The name pattern with each "%d" replaced by the next argument. Done by hand rather than with
// printf so that a pattern can never read arguments it was not given.
std::string FillPattern(const std::string& pattern, const int* arguments, int count) {
  std::string name;
  int used = 0;
  for (size_t p = 0; p < pattern.size(); ++p) {
    // A "%d" is replaced only while arguments remain, and a lone '%' is copied as it is:
    // "a[%d].b%d" with {1, 2} gives "a[1].b2", while with count 1 it gives "a[1].b%d".
    if (pattern[p] == '%' && p + 1 < pattern.size() && pattern[p + 1] == 'd' && used < count) {
      name += std::to_string(arguments[used++]);
      // Skips the 'd' that was consumed together with the '%'.
      ++p;
    } else {
      name += pattern[p];
    }
  }
  return name;
}

// Walks j, k, i (i innermost) and hands each name with its table slot to `find`.
template <typename Find>
void ForEachName(const std::string& pattern, int outer, int middle, int inner, Find find) {
  for (int j = 0; j < outer; ++j) {
    for (int k = 0; k < middle; ++k) {
      for (int i = 0; i < inner; ++i) {
        // Row-major slot with i fastest: for counts 2, 3, 4 and j=1, k=2, i=3 the slot is 3 + 4 x
        // (2 + 3 x 1) = 23, the last of 24 slots.
        const size_t slot = static_cast<size_t>(i + inner * (k + middle * j));
        std::string name;
        // All counts 1: the pattern is the name, so any "%d" in it stays literal.
        if (outer == 1 && middle == 1 && inner == 1) {
          name = pattern;
        } else if (outer == 1 && middle == 1) {
          const int arguments[] = {i};
          name = FillPattern(pattern, arguments, 1);
        } else if (outer == 1) {
          const int arguments[] = {k, i};
          name = FillPattern(pattern, arguments, 2);
        } else {
          const int arguments[] = {j, k, i};
          name = FillPattern(pattern, arguments, 3);
        }
        find(name, slot);
      }
    }
  }
}

}  // namespace

// Allocation failure gives null rather than an exception, so callers must check the result.
CBufferAccessorA* CBufferAccessorA::Create() { return new (std::nothrow) CBufferAccessorA(); }

void CBufferAccessorA::FindStructs(const std::string& name, CQelStruct** table, int outer,
                                   int middle, int inner) const {
  ForEachName(name, outer, middle, inner,
              [&](const std::string& n, size_t slot) { FindStruct(n, table, slot); });
}

void CBufferAccessorA::FindValues(const std::string& name, CQelValue** table, int outer, int middle,
                                  int inner) const {
  ForEachName(name, outer, middle, inner,
              [&](const std::string& n, size_t slot) { FindValue(n, table, slot); });
}

void CBufferAccessorA::Bind(CQelBufferObject* bufferObject) {
  // The base is named explicitly because this class's SetBufferObject override calls Bind, so an
  // unqualified call would recurse.
  CQelBufferAccessor::SetBufferObject(bufferObject);
  const auto s = [this](const char* name, StructSlot slot) {
    FindStructs(name, &m_structs[slot], 1, 1, 1);
  };
  const auto v = [this](const char* name, ValueSlot slot) {
    FindValues(name, &m_values[slot], 1, 1, 1);
  };
  // A parameter the manifest holds binds by its row, so its path is written down only there.
  const auto row = [&v](int32_t index, ValueSlot slot) {
    // The row index is trusted to lie inside the manifest's rows; the path there is the only copy
    // of the name.
    v(ParamManifest::Rows()[static_cast<size_t>(index)].path, slot);
  };
  s("fm.PATCH", Patch);
  s("fm.PATCH2", Patch2);
  s("fm.PATCH3", Patch3);
  v("fm.PATCH.NAME0.name", PatchName);
  // Fills the eight consecutive slots from PatchNameCharacter0 with "fm.PATCH.NAME0.name[0]" to
  // "[7]", in that order.
  FindValues("fm.PATCH.NAME0.name[%d]", &m_values[PatchNameCharacter0], 1, 1, kPatchNameCharacters);
  row(ParamRow::kKeyHold, KeyHold);
  row(ParamRow::kLfoRate, LfoRate);
  row(ParamRow::kLfoRateH, LfoRateHigh);
  row(ParamRow::kVcfCutoff, VcfCutoff);
  row(ParamRow::kVcfCutoffH, VcfCutoffHigh);
  s("fm.SYSTEM.COM", SystemCommon);
  s("fm.SETUP.ARP", SetupArp);
  s("fm.SETUP.DRFX", SetupDriftex);
  s("fm.SYNTH.COM", SynthCommon);
  v("fm.SYNTH.COM.TEMPO", Tempo);
  s("fm.usrX", UserPatch);
  s("fm.usr2X", UserPatch2);
  s("fm.usr3X", UserPatch3);
  s("dm.SYSTEM.COM", DmSystemCommon);
  s("dm.SETUP.ARP", DmSetupArp);
  s("dm.SETUP.DRFX", DmSetupDriftex);
  s("dm.SYNTH.COM", DmSynthCommon);
  v("ms.ch[0].note", NoteValue);
  v("vm.vs.velSense", VelocitySense);
  row(ParamRow::kSampleRate, SampleRate);
  row(ParamRow::kBankId, BankId);
  row(ParamRow::kPatchId, PatchId);
  v("vm.vs.patchManager", PatchManager);
  v("vm.vs.patchListMain", PatchListMain);
  v("vm.vs.patchListSub", PatchListSub);
  v("vm.vs.setup", Setup);
  s("vm.vstCc", VstCc);
}

CQelValue* CBufferAccessorA::GetPatchNameCharacter(int index) const {
  // Index 3, for example, reads slot PatchNameCharacter0 + 3; negative or too large indices never
  // touch the table.
  if (index < 0 || index >= kPatchNameCharacters) return nullptr;
  return m_values[PatchNameCharacter0 + index];
}

CBufferAccessorA* GetApplicationAccessor(const CQelBufferObject* bufferObject) {
  // The dynamic_cast gives null both for an accessor of another type and for a null accessor.
  return bufferObject ? dynamic_cast<CBufferAccessorA*>(bufferObject->GetBufferAccessor())
                      : nullptr;
}

namespace {

template <typename Getter>
CQelValue* Shortcut(const CQelBufferObject* bufferObject, Getter getter) {
  const CBufferAccessorA* accessor = GetApplicationAccessor(bufferObject);
  // Calls the getter through its member pointer, only once an application accessor exists.
  return accessor ? (accessor->*getter)() : nullptr;
}

}  // namespace

CQelValue* GetLfoRate(const CQelBufferObject* b) {
  return Shortcut(b, &CBufferAccessorA::GetLfoRate);
}
CQelValue* GetLfoRateHigh(const CQelBufferObject* b) {
  return Shortcut(b, &CBufferAccessorA::GetLfoRateHigh);
}
CQelValue* GetVcfCutoff(const CQelBufferObject* b) {
  return Shortcut(b, &CBufferAccessorA::GetVcfCutoff);
}
CQelValue* GetVcfCutoffHigh(const CQelBufferObject* b) {
  return Shortcut(b, &CBufferAccessorA::GetVcfCutoffHigh);
}
