#include "patch/patch_converters.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/params/param_manifest.h"
#include "patch/installed_banks.h"
#include "patch/patch_manager.h"
#include "patch/patch_record.h"
#include "qel/model/buffer_object.h"
#include "qel/model/environment.h"
#include "qel/model/error_out.h"
#include "qel/model/struct.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "toolkit/paths.h"
#include "toolkit/text_format.h"
#include "toolkit/tokenizer.h"

namespace {

// Record bytes of the reverb: its type (0-5) and the time index as two nibble bytes, high first.
constexpr size_t kReverbTypeByte = 643;
constexpr size_t kReverbTimeHigh = 650;
constexpr size_t kReverbTimeLow = 651;
constexpr int kReverbTypeCount = 6;
// Envelope 1/2 key follow (cleared) and VCO 1/2 bend switch (set) bytes.
constexpr size_t kKeyFollowBytes[] = {467, 475};
constexpr size_t kBendSwitchBytes[] = {137, 139};

// The reverb time rows through these indexes; between them the times rise geometrically.
constexpr int kReverbAnchorIndexes[] = {0, 1, 9, 99, 127, 128, 254, 255};
constexpr double kReverbAnchorTimes[4][8] = {
    {0.107, 0.108, 0.119, 0.35, 0.519, 0.527, 10.512, 10.741},
    {0.107, 0.11, 0.131, 0.414, 0.56, 0.566, 3.033, 3.089},
    {0.096, 0.143, 0.245, 0.991, 1.364, 1.379, 7.855, 8.0},
    {0.096, 0.147, 0.258, 1.181, 1.696, 1.718, 9.894, 10.0},  // types 3, 4 and 5
};

IAmpLevelPrompt* g_prompt = nullptr;

// The values of the exchange blocks that each converter changes, and its error text.
const char kModSensError[] = "Convert20160712A error";
const char kAmpLevelError[] = "Convert20160712B error";
const char kHighResolutionError[] = "Convert20160713 error";
const char kChordMemoryError[] = "Convert20160722A error";
const char kStepSequencerError[] = "Convert20160722B error";

// Loads the record into the exchange blocks for the duration of one conversion; Store writes
// the blocks back into the record and completes the edit.
class CExchangeEdit {
 public:
  CExchangeEdit(CPatchRecord& record, CQelSystemObject* object)
      : m_record(record), m_object(object), m_lock(*object->bufferObject) {
    LoadRecordToBuffer(record, object, 0, kBlockSetExchange);
  }
  CQelValue* Value(const std::string& name) const {
    CQelValue* value = nullptr;
    return m_object->bufferObject->FindValue(name, value) ? value : nullptr;
  }
  CQelStruct* Struct(const std::string& name) const {
    CQelStruct* found = nullptr;
    return m_object->bufferObject->FindStruct(name, found) ? found : nullptr;
  }
  void SetNumber(CQelValue* value, int32_t number) const {
    value->SetNumber(number);
    m_object->bufferObject->MarkChanged(value);
  }
  void Store() const {
    StoreBufferToRecord(m_object, m_record, 0, kBlockSetExchange);
    m_object->bufferObject->FlushChanges();
  }
  // The changes stay in the blocks; the record is left as it was.
  void Fail(const char* text) const {
    m_object->bufferObject->FlushChanges();
    CQelErrorOut::ReportText(text);
  }

 private:
  CPatchRecord& m_record;
  CQelSystemObject* m_object;
  CQelBufferObject::CLock m_lock;
};

bool HasExchangeBlocks(CQelSystemObject* object) { return object && object->bufferObject; }

// The first index whose entry exceeds `x`, or the last index.
template <size_t N>
int FirstAbove(const std::array<double, N>& row, double x) {
  for (size_t i = 0; i + 1 < N; ++i)
    if (x < row[i]) return static_cast<int>(i);
  return static_cast<int>(N - 1);
}

int32_t SinglePrecisionBits(float value) {
  int32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The fields of one patch list row, from the first field of the unit's patch blocks on: the row
// begins with the common blocks' fields, which the export leaves out.
class CPatchRow {
 public:
  CPatchRow(const CPatchRecord& record, bool namesRow, CQelSystemObject* object, int skipped) {
    std::ostringstream out;
    WritePatchText(record, out, namesRow, object, 0);
    std::string line = out.str();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    m_fields = std::make_unique<GT::CTokenizer>(line, '\t', false);
    m_skipped = skipped;
  }
  // A field the row lacks is empty.
  const char* operator[](int j) const { return m_fields->GetToken(m_skipped + j, ""); }

 private:
  std::unique_ptr<GT::CTokenizer> m_fields;
  int m_skipped = 0;
};

// Field positions of the export: the name block, the fields of each file, and the fields whose
// numbers the unit counts differently.
constexpr int kNameField = 72;
constexpr int kFirstNameSlot = 64;
constexpr int kLastFieldOfFile[3] = {120, 670, 4194};
constexpr int kFirstZeroBasedField = 600;
constexpr int kLastZeroBasedField = 615;

// A patch value's name in the exchange blocks: "fm.PATCH.X" is "fm.usrX.X", "fm.PATCH2.X"
// "fm.usr2X.X".
std::string ExchangeName(const std::string& path) {
  for (const auto& [edited, exchange] :
       {std::pair<std::string, std::string>{"fm.PATCH.", "fm.usrX."}, {"fm.PATCH2.", "fm.usr2X."}})
    if (path.compare(0, edited.size(), edited) == 0) return exchange + path.substr(edited.size());
  return path;
}

}  // namespace

void ApplyToAllPatches(CPatchBankState& state, PatchRecordOperation operation,
                       CQelSystemObject* object) {
  for (std::vector<CPatchRecord>& list : state.lists)
    for (CPatchRecord& record : list) operation(record, object);
}

const std::array<ReverbTimeRow, 6>& ReverbTimeTable() {
  static const std::array<ReverbTimeRow, 6> table = [] {
    std::array<ReverbTimeRow, 6> rows{};
    for (int type = 0; type < kReverbTypeCount; ++type) {
      const double* anchors = kReverbAnchorTimes[type < 3 ? type : 3];
      for (size_t a = 0; a + 1 < std::size(kReverbAnchorIndexes); ++a) {
        const int from = kReverbAnchorIndexes[a], to = kReverbAnchorIndexes[a + 1];
        for (int i = from; i <= to; ++i)
          rows[static_cast<size_t>(type)][static_cast<size_t>(i)] =
              i == to ? anchors[a + 1]
                      : anchors[a] * std::pow(anchors[a + 1] / anchors[a],
                                              static_cast<double>(i - from) / (to - from));
      }
    }
    return rows;
  }();
  return table;
}

const std::array<double, 256>& VcaLevelTable() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> levels{};
    // The unit's table: its top entry is 4.1349001, which puts unity a hair above index 128;
    // index 128 is unity exactly.
    const double scale = 9.0 / 4.1349001;
    for (size_t i = 0; i < levels.size(); ++i)
      levels[i] =
          static_cast<float>((std::pow(10.0, static_cast<double>(i) / 255.0) - 1.0) / scale);
    levels[128] = 1.0;
    return levels;
  }();
  return table;
}

void ConvertPatchReverbTime(CPatchRecord& record, CQelSystemObject*) {
  // A type byte outside the table (a damaged or foreign bank) leaves the record alone.
  if (record.size() <= kReverbTimeLow || record[kReverbTypeByte] >= kReverbTypeCount) return;
  const int old = record[kReverbTimeHigh] * 16 + record[kReverbTimeLow];
  // The old index counted tenths of a second from 0.1 s.
  const double seconds = (old + 1) * 0.1;
  const int index = FirstAbove(ReverbTimeTable()[record[kReverbTypeByte]], seconds);
  record[kReverbTimeHigh] = static_cast<uint8_t>(index >> 4 & 0x0F);
  record[kReverbTimeLow] = static_cast<uint8_t>(index & 0x0F);
}

void ConvertPatchKeyFollowBendSwitch(CPatchRecord& record, CQelSystemObject*) {
  for (size_t at : kKeyFollowBytes)
    if (at < record.size()) record[at] = 0;
  for (size_t at : kBendSwitchBytes)
    if (at < record.size()) record[at] = 1;
}

void ConvertPatchModSens(CPatchRecord& record, CQelSystemObject* object) {
  if (!HasExchangeBlocks(object)) return;
  CExchangeEdit edit(record, object);
  CQelValue* vco = edit.Value("fm.usrX.NAME2.MOD SENS VCO");
  CQelValue* vcf = edit.Value("fm.usrX.NAME2.MOD SENS VCF");
  if (!vco || !vcf) return edit.Fail(kModSensError);
  edit.SetNumber(vco, vco->GetNumber() / 2);
  edit.SetNumber(vcf, vcf->GetNumber() / 2);
  edit.Store();
}

void ConvertPatchAmpLevel(CPatchRecord& record, CQelSystemObject* object) {
  if (!HasExchangeBlocks(object)) return;
  CExchangeEdit edit(record, object);
  AmpLevelConversionState& state = GetAmpLevelConversionState();
  if (state.recordCounter == 0) {
    std::string text;
    if (!g_prompt || !g_prompt->AskDecibels(object, text)) {
      CQelErrorOut::ReportText(kAmpLevelError);
      text.clear();
    }
    state.gain = std::pow(10.0, GT::ToDouble(text) * 0.05);
  }
  state.recordCounter = state.recordCounter == kPatchesPerBank - 1 ? 0 : state.recordCounter + 1;

  CQelValue* level = edit.Value("fm.usrX.EXTEND.VCA LEVEL");
  if (!level) return edit.Fail(kAmpLevelError);
  const std::array<double, 256>& table = VcaLevelTable();
  const int32_t k = level->GetIndex();
  if (k < 0 || k >= static_cast<int32_t>(table.size())) return edit.Fail(kAmpLevelError);
  level->SetIndex(FirstAbove(table, state.gain * table[static_cast<size_t>(k)]));
  object->bufferObject->MarkChanged(level);
  edit.Store();
}

void ConvertPatchHighResolution(CPatchRecord& record, CQelSystemObject* object) {
  if (!HasExchangeBlocks(object)) return;
  CExchangeEdit edit(record, object);
  // Each level pair of the parameter manifest: its 8-bit source and its full-resolution level.
  std::vector<std::pair<CQelValue*, CQelValue*>> pairs;
  const auto rows = ParamManifest::Rows();
  for (const ParamManifestRow& row : rows) {
    if (row.partner < 0 || row.level) continue;
    CQelValue* source = edit.Value(ExchangeName(row.path));
    CQelValue* level = edit.Value(ExchangeName(rows[row.partner].path));
    if (!source || !level) return edit.Fail(kHighResolutionError);
    pairs.emplace_back(source, level);
  }
  // The fine values hold the 8-bit value as a single-precision fraction of 255.
  constexpr float kStep = 0.003921569f;
  for (const auto& [source, level] : pairs)
    edit.SetNumber(level, SinglePrecisionBits(static_cast<float>(source->GetNumber()) * kStep));
  edit.Store();
}

void ConvertPatchChordMemory(CPatchRecord& record, CQelSystemObject* object) {
  if (!HasExchangeBlocks(object)) return;
  CExchangeEdit edit(record, object);
  bool complete = true;
  auto set = [&](const std::string& name, int32_t number) {
    if (CQelValue* value = edit.Value(name))
      edit.SetNumber(value, number);
    else
      complete = false;
  };
  set("fm.usr2X.CHORD.CHORD MEMORY SW", 0);
  set("fm.usr2X.CHORD.CHORD MEMORY Form", 10);
  // A three-note chord on voices 1 to 3, the other voices silent.
  const int32_t notes[] = {61, 68, 73};
  for (int voice = 1; voice <= 16; ++voice)
    set("fm.usr2X.CHORD.CHORD MEMORY Note (voice " + std::to_string(voice) + ")",
        voice <= 3 ? notes[voice - 1] : 0);
  if (!complete) return edit.Fail(kChordMemoryError);
  edit.Store();
}

void ConvertPatchStepSequencer(CPatchRecord& record, CQelSystemObject* object) {
  if (!HasExchangeBlocks(object)) return;
  CExchangeEdit edit(record, object);
  bool complete = true;
  auto reset = [&](const std::string& name) {
    if (CQelStruct* s = edit.Struct(name)) {
      s->ResetToDefaults();
      object->bufferObject->MarkChanged(s);
    } else {
      complete = false;
    }
  };
  reset("fm.usr3X.SEQ_COM");
  for (int step = 0; step < 64; ++step) reset("fm.usr3X.SEQ_STEP" + std::to_string(step));
  if (!complete) return edit.Fail(kStepSequencerError);
  edit.Store();
}

void SetAmpLevelPrompt(IAmpLevelPrompt* prompt) { g_prompt = prompt; }

AmpLevelConversionState& GetAmpLevelConversionState() {
  static AmpLevelConversionState state;
  return state;
}

void CPatchManager::ConvertBank(PatchRecordOperation perRecord, CQelSystemObject* object) {
  const CPatchBankState* current = GetBankPatches(-1, 0);
  if (!current) return;
  CPatchBank bank;
  CPatchBankState& state = bank.GetCurrentState();
  state.owner = nullptr;
  state.sound = GetInitialPatch(0);
  state.lists = current->lists;
  state.name = current->name;
  ApplyToAllPatches(state, perRecord, object);
  std::string unique;
  if (!MakeUniqueName(state.name + "Converted", GetBankNames(), unique))
    CQelErrorOut::ReportMessage(CodeReadFileError);
  state.name = unique;
  m_banks.push_back(std::move(bank));
  SelectBank(GetBankCount() - 1, 0);
}

void CPatchManager::ConvertReverbTimeTable(CQelSystemObject* object) {
  ConvertBank(ConvertPatchReverbTime, object);
}
void CPatchManager::ConvertKeyFollowBendSwitch(CQelSystemObject* object) {
  ConvertBank(ConvertPatchKeyFollowBendSwitch, object);
}
void CPatchManager::ConvertModSens(CQelSystemObject* object) {
  ConvertBank(ConvertPatchModSens, object);
}
void CPatchManager::ConvertAmpLevel(CQelSystemObject* object) {
  ConvertBank(ConvertPatchAmpLevel, object);
}
void CPatchManager::ConvertHighResolution(CQelSystemObject* object) {
  ConvertBank(ConvertPatchHighResolution, object);
}
void CPatchManager::ConvertChordMemory(CQelSystemObject* object) {
  ConvertBank(ConvertPatchChordMemory, object);
}
void CPatchManager::ConvertStepSequencer(CQelSystemObject* object) {
  ConvertBank(ConvertPatchStepSequencer, object);
}

void CPatchManager::DumpFactoryPresets(const CPatchBankState& state, CQelSystemObject* object) {
  if (!HasExchangeBlocks(object) || state.lists.empty() || state.lists[0].empty()) return;
  const std::vector<CPatchRecord>& list = state.lists[0];
  const std::string& folder = CQelEnvironment::GetInstance().commonDataFolder;
  // Binary mode: the same bytes on every platform.
  std::FILE* files[3][8] = {};
  for (int n = 0; n < 3; ++n)
    for (int letter = 0; letter < 8; ++letter) {
      const std::string path =
          folder + GT::FormatString("/data_fact_patch%d_bank%c.inc", n + 1, 'A' + letter);
      files[n][letter] = std::fopen(GT::ToNativePath(path).c_str(), "wb");
    }
  auto print = [](std::FILE* file, const std::string& text) {
    if (file) std::fputs(text.c_str(), file);
  };

  CQelBufferObject::CLock lock(*object->bufferObject);
  int skipped = 0;
  const std::vector<CQelStruct*> all = GetPatchStructs(object, 0, kBlockSetExchange, false);
  const std::vector<CQelStruct*> unit = GetPatchStructs(object, 0, kBlockSetExchange, true);
  for (size_t i = 0; i + unit.size() < all.size(); ++i) skipped += CountStructValues(all[i]);
  const CPatchRow titles(list[0], true, object, skipped);

  for (size_t r = 0; r < list.size() && r < static_cast<size_t>(kPatchesPerBank); ++r) {
    const CPatchRow fields(list[r], false, object, skipped);
    const int memory = static_cast<int>(r % 8) + 1;
    std::FILE* out[3] = {files[0][r / 8], files[1][r / 8], files[2][r / 8]};
    std::string name = std::string(fields[kNameField]).substr(0, 16);
    name.resize(16, ' ');
    const std::string opening = GT::FormatString("{ // MEMORY-%d %s\n", memory, name.c_str());
    auto field = [&](std::FILE* file, int j) {
      print(file, std::string("\t") + fields[j] + ",\t// " + titles[j] + "\n");
    };

    print(out[0], opening);
    // VCO2 SUB RANGE goes out as the patch holds it, semitones around unison: the unit counts
    // it from its default, 0, as its patch files do.
    for (int j = 0; j < kFirstNameSlot; ++j) field(out[0], j);
    for (int k = 0; k < 16; k += 4) {
      int32_t packed = 0;
      for (int c = 0; c < 4; ++c)
        packed = packed * 256 + static_cast<signed char>(name[static_cast<size_t>(k + c)]);
      print(out[0], GT::FormatString("\t%d,\t// PATCH NAME %03d-%03d\n", packed, k, k + 3));
    }
    for (int k = 16; k < 64; k += 4)
      print(out[0], GT::FormatString("\t0,\t// PATCH NAME %03d-%03d\n", k, k + 3));
    for (int j = kNameField + 1; j <= kLastFieldOfFile[0]; ++j) field(out[0], j);
    print(out[0], "},\n");

    print(out[1], opening);
    for (int j = kLastFieldOfFile[0] + 1; j <= kLastFieldOfFile[1]; ++j) {
      if (j >= kFirstZeroBasedField && j <= kLastZeroBasedField)
        print(out[1], GT::FormatString("\t%d,\t// %s\n", GT::ToInt(fields[j]) - 1, titles[j]));
      else
        field(out[1], j);
    }
    print(out[1], "},\n");

    print(out[2], opening);
    for (int j = kLastFieldOfFile[1] + 1; j <= kLastFieldOfFile[2]; ++j) field(out[2], j);
    print(out[2], "},\n");
  }
  for (auto& row : files)
    for (std::FILE* file : row)
      if (file) std::fclose(file);
}
