/*
 * Binds the parameter manifest's rows to the values of one instance's tree and converts numbers
 * between the host, controllers and the tree. Rebuild gathers the values by manifest path and
 * appends the patch-name character values after the manifest rows, then builds two lookups (code
 * and value to row) and installs the default controllers. Controller assignments live in two
 * places that writers keep in step under m_assignMutex: m_ccMap maps controller to row, and each
 * row's cc holds its controller. StartLearning arms a row and Learn gives it the next controller;
 * until then FindByCc and GetCc answer -1.
 */
#include "instance/cc_assign_table.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "qel/model/buffer_object.h"
#include "qel/model/environment.h"
#include "qel/model/value.h"
#include "toolkit/level_bits.h"
#include "toolkit/paths.h"
#include "toolkit/text_format.h"
#include "toolkit/value_types.h"

namespace {

// Minimum and maximum of a row's value; false without a value or definition.
bool GetLimits(const CQelValue* value, int64_t& minimum, int64_t& maximum) {
  const CQelValueDefinition* d = value ? value->GetDefinition() : nullptr;
  if (!d) return false;
  minimum = d->minimum;
  maximum = d->maximum;
  return true;
}

// std::clamp needs low <= high, so a definition with its limits reversed is swapped first rather
// than clamped against an inverted range.
int32_t Saturate(int64_t n, int64_t low, int64_t high) {
  if (low > high) std::swap(low, high);
  return static_cast<int32_t>(std::clamp(n, low, high));
}

// GetName returns a reference, so a row without value needs a string that outlives the call.
const std::string kNoName;

}  // namespace

CCcAssignTable::CCcAssignTable() {
  for (auto& row : m_ccMap) row.store(-1, std::memory_order_relaxed);
}

CCcAssignTable::~CCcAssignTable() = default;

void CCcAssignTable::Rebuild(CQelBufferObject* bufferObject) {
  const std::span<const ParamManifestRow> manifest = ParamManifest::Rows();
  // One slot per manifest row, left null where FindValue finds nothing or there is no buffer
  // object, so row i always stays manifest row i.
  std::vector<CQelValue*> values(manifest.size(), nullptr);
  if (bufferObject)
    for (size_t i = 0; i < manifest.size(); ++i)
      bufferObject->FindValue(manifest[i].path, values[i]);
  for (CQelValue* v : GetNameCharacterValues(bufferObject))
    if (v) values.push_back(v);

  // The tree lookups above run outside the mutex; it is held from here to the end, which covers
  // ClearAssignments and InstallDefaultMapping.
  std::lock_guard<std::mutex> lock(m_assignMutex);
  // Rows hold atomics, so the vector is made at its final size.
  m_rows = std::vector<Entry>(values.size());
  m_hostCount = ParamManifest::HostCount();
  for (size_t i = 0; i < values.size(); ++i) {
    Entry& row = m_rows[i];
    row.value = values[i];
    // The row's code is the start of its value's absolute range.
    row.code = row.value ? static_cast<int32_t>(row.value->GetAbsoluteRange().begin.Get()) : -1;
    // Appended name-character rows keep the Entry defaults: no host index, no truncation, no
    // partner.
    if (i >= manifest.size()) continue;
    row.truncate = manifest[i].truncates ? 1 : 0;
    // Rows without a value keep their host index, so that host indices stay the same in every
    // instance; such a row reads as 0 and ignores what it is sent.
    row.hostIndex = manifest[i].hostIndex;
  }
  for (size_t i = 0; i < manifest.size(); ++i) {
    const int32_t partner = manifest[i].partner;
    // A pair is only a pair when both halves exist.
    if (partner < 0 || !m_rows[i].value || !m_rows[partner].value) continue;
    m_rows[i].partner = partner;
    m_rows[i].level = manifest[i].level ? 1 : 0;
  }

  // This instance's codes: the script it was built from places its values.
  m_codeIndex.clear();
  m_valueMap.clear();
  // Only rows with a value enter the two lookups, so FindByCode and FindByValue answer -1 for the
  // others.
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].value) {
      m_codeIndex.emplace_back(m_rows[i].code, static_cast<int>(i));
      m_valueMap[m_rows[i].value] = static_cast<int>(i);
    }
  // Where two rows share a code, the later one answers for it.
  std::stable_sort(m_codeIndex.begin(), m_codeIndex.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<int32_t, int>> unique;
  // The stable sort keeps equal codes in row order, so popping before each push leaves the last
  // row: (5,0),(5,3) becomes (5,3).
  for (const auto& pair : m_codeIndex) {
    if (!unique.empty() && unique.back().first == pair.first) unique.pop_back();
    unique.push_back(pair);
  }
  m_codeIndex = std::move(unique);

  ClearAssignments();
  InstallDefaultMapping();
}

int CCcAssignTable::FindByHostIndex(int32_t hostIndex) {
  // Host rows lead the manifest in host-index order.
  return hostIndex >= 0 && hostIndex < ParamManifest::HostCount() ? hostIndex : -1;
}

int CCcAssignTable::FindByCode(int32_t code) const {
  // The binary search needs m_codeIndex sorted with unique codes, as Rebuild leaves it.
  const auto it = std::lower_bound(m_codeIndex.begin(), m_codeIndex.end(), code,
                                   [](const auto& pair, int32_t key) { return pair.first < key; });
  return it != m_codeIndex.end() && it->first == code ? it->second : -1;
}

int CCcAssignTable::FindByValue(const CQelValue* value) const {
  if (!value) return -1;
  const auto it = m_valueMap.find(value);
  return it == m_valueMap.end() ? -1 : it->second;
}

int CCcAssignTable::FindByCc(int32_t controller) const {
  // While a row is learning, every controller lookup fails, so incoming controllers move no value.
  if (m_learning.load(std::memory_order_acquire) != -1) return -1;
  if (controller < 0 || controller >= kControllerCount) return -1;
  return m_ccMap[controller].load(std::memory_order_acquire);
}

const CCcAssignTable::Entry* CCcAssignTable::Row(int entry) const {
  if (entry < 0 || entry >= GetCount()) return nullptr;
  return &m_rows[entry];
}

CQelValue* CCcAssignTable::GetValue(int entry) const {
  const Entry* row = Row(entry);
  return row ? row->value : nullptr;
}

int32_t CCcAssignTable::GetCode(int entry) const {
  const Entry* row = Row(entry);
  return row ? row->code : -1;
}

const std::string& CCcAssignTable::GetName(int entry) const {
  const CQelValue* value = GetValue(entry);
  return value ? value->GetName() : kNoName;
}

int32_t CCcAssignTable::GetHostIndex(int entry) const {
  const Entry* row = Row(entry);
  return row ? row->hostIndex : -1;
}

bool CCcAssignTable::IsStored(int entry) const {
  const Entry* row = Row(entry);
  return row && row->stored != 0;
}

ParamDisplay CCcAssignTable::GetDisplay(int entry) const {
  const std::span<const ParamManifestRow> manifest = ParamManifest::Rows();
  // Read from the manifest, not the row, so appended name-character rows answer kNumber.
  return entry >= 0 && entry < static_cast<int>(manifest.size()) ? manifest[entry].display
                                                                 : ParamDisplay::kNumber;
}

int CCcAssignTable::GetPartner(int entry) const {
  const Entry* row = Row(entry);
  return row ? row->partner : -1;
}

bool CCcAssignTable::IsLevel(int entry) const {
  const Entry* row = Row(entry);
  return row && row->level != 0;
}

int32_t CCcAssignTable::GetCc(int entry) const {
  const Entry* row = Row(entry);
  if (!row || m_learning.load(std::memory_order_acquire) != -1) return -1;
  return row->cc.load(std::memory_order_acquire);
}

std::pair<int32_t, int32_t> CCcAssignTable::GetCcRecord(int32_t controller) const {
  int32_t code = -1;
  // A free controller holds -1, which GetCode turns into -1; an out-of-range controller still gets
  // its key, with code -1.
  if (controller >= 0 && controller < kControllerCount)
    code = GetCode(m_ccMap[controller].load(std::memory_order_acquire));
  return {kCcRecordBase + controller, code};
}

// Differences are taken in 64 bits: the patch-name words span the whole 32-bit range.
float CCcAssignTable::GetNormalized(int entry) const {
  const CQelValue* value = GetValue(entry);
  return value ? NumberToNormalized(entry, value->GetNumber()) : 0.0f;
}

float CCcAssignTable::NumberToNormalized(int entry, int32_t number) const {
  // Level rows skip the range: the number is the bits of the float level.
  if (IsLevel(entry)) return GT::LevelOfBits(number);
  int64_t minimum = 0, maximum = 0;
  // Equal limits would divide by zero; such a row reads as 0. With a range of 0..127, number 64
  // gives 64 / 127, about 0.504.
  if (!GetLimits(GetValue(entry), minimum, maximum) || minimum == maximum) return 0.0f;
  const float x = static_cast<float>(number - minimum) / static_cast<float>(maximum - minimum);
  // A number outside its range (the tree stores numbers unclamped) still gives the host a
  // normalized value.
  return std::clamp(x, 0.0f, 1.0f);
}

int32_t CCcAssignTable::NormalizedToInteger(int entry, float normalized) const {
  if (IsLevel(entry)) return GT::BitsOfLevel(normalized);
  int64_t minimum = 0, maximum = 0;
  if (!GetLimits(GetValue(entry), minimum, maximum)) return 0;
  // The host may send anything; the model only ever sees a number of the value's range.
  const float x = std::isnan(normalized) ? 0.0f : std::clamp(normalized, 0.0f, 1.0f);
  // With a range of 0..127, normalized 0.25 gives r = 31.75, which rounds to 32.
  const float r = static_cast<float>(maximum - minimum) * x + static_cast<float>(minimum);
  const double rounded = GT::RoundToNearest(static_cast<double>(r));
  int64_t n = 0;
  // The rounded double is held to ±2147483647 before it becomes an integer.
  if (rounded > 2147483647.0)
    n = 2147483647;
  else if (rounded < -2147483647.0)
    n = -2147483647;
  else
    n = static_cast<int64_t>(rounded);
  // The float product can pass the limits by a rounding step on wide ranges.
  return Saturate(n, minimum, maximum);
}

// 64-bit products: range * 127 overflows 32 bits for the float-pattern values.
float CCcAssignTable::CcValueToNormalized(int entry, int32_t ccValue) const {
  const Entry* row = Row(entry);
  int64_t minimum = 0, maximum = 0;
  if (!row || !GetLimits(row->value, minimum, maximum) || minimum == maximum) return 0.0f;
  // A level row spreads the controller straight over 0..1: 127 gives 1.0, 64 about 0.504.
  if (row->level) return static_cast<float>(std::clamp(ccValue, 0, 127)) / 127.0f;
  const int64_t v = std::clamp<int64_t>(ccValue, 0, 127);
  const int64_t range = maximum - minimum;
  const int64_t t = range * v;
  // Truncating rows round down, the others to nearest with halves up. Range 0..255, controller 64:
  // t = 16320; truncated 16320 / 127 = 128, rounded (32640 / 127 + 1) / 2 = 129.
  const int64_t steps = row->truncate ? t / 127 : ((2 * t) / 127 + 1) / 2;
  return static_cast<float>(steps) / static_cast<float>(range);
}

int32_t CCcAssignTable::ClampNumber(int entry, int32_t number) const {
  int64_t minimum = 0, maximum = 0;
  if (!GetLimits(GetValue(entry), minimum, maximum)) return number;
  return Saturate(number, minimum, maximum);
}

int32_t CCcAssignTable::PartnerNumber(int entry, int32_t number, int32_t partnerNumber) const {
  const Entry* row = Row(entry);
  if (!row || row->partner < 0) return partnerNumber;
  // For a level row the partner is the source: it becomes the level's source, which equals
  // partnerNumber when they already agree.
  if (row->level) {
    const int32_t source = SourceOfLevel(number);
    return partnerNumber == source ? partnerNumber : source;
  }
  // For a source row the finer level is kept if it still rounds to this source; otherwise it is
  // replaced by the level the source gives.
  return SourceOfLevel(partnerNumber) == number ? partnerNumber : LevelOfSource(number);
}

// The level the model has always given a source: the source / 255 in single precision.
int32_t CCcAssignTable::LevelOfSource(int32_t source) {
  return GT::BitsOfLevel(static_cast<float>(source) * 0.003921569f);
}

int32_t CCcAssignTable::SourceOfLevel(int32_t bits) {
  // A level of 1.0 gives source 255, a level of 0 gives 0.
  return static_cast<int32_t>(
      GT::RoundToNearest(static_cast<double>(GT::LevelOfBits(bits)) * 255.0));
}

// No lock and no range check: callers hold m_assignMutex or run in Rebuild, and pass a controller
// of 0..127.
void CCcAssignTable::SetCcRow(int32_t controller, int entry) {
  m_ccMap[controller].store(entry, std::memory_order_release);
}

void CCcAssignTable::StartLearning(int entry) {
  std::lock_guard<std::mutex> lock(m_assignMutex);
  // A row without a value cannot take a controller.
  if (!GetValue(entry)) return;
  // Arming a row replaces any row that was learning before.
  m_learning.store(entry, std::memory_order_release);
}

bool CCcAssignTable::Learn(int32_t controller) {
  std::lock_guard<std::mutex> lock(m_assignMutex);
  const int learning = m_learning.load(std::memory_order_relaxed);
  if (learning == -1 || controller < 0 || controller >= kLearnableControllers) return false;
  if (!Row(learning)) return false;
  Entry& row = m_rows[learning];
  const int32_t previous = row.cc.load(std::memory_order_relaxed);
  // The row's old controller is freed first; when it equals the new one, the owner read below is
  // then -1.
  if (previous >= 0) SetCcRow(previous, -1);
  const int owner = m_ccMap[controller].load(std::memory_order_relaxed);
  // The previous owner loses the controller only if it is the one its row shows; a row that a
  // chunk gave two controllers keeps the other one.
  if (owner >= 0 && m_rows[owner].cc.load(std::memory_order_relaxed) == controller)
    m_rows[owner].cc.store(-1, std::memory_order_release);
  SetCcRow(controller, learning);
  row.cc.store(controller, std::memory_order_release);
  // Learning ends only after map and row agree, so FindByCc stays -1 until the new assignment is
  // complete.
  m_learning.store(-1, std::memory_order_release);
  return true;
}

void CCcAssignTable::Forget(int entry) {
  std::lock_guard<std::mutex> lock(m_assignMutex);
  if (!Row(entry)) return;
  Entry& row = m_rows[entry];
  const int32_t cc = row.cc.load(std::memory_order_relaxed);
  // Only the row's shown controller is freed; another controller a chunk mapped to it stays in the
  // map.
  if (cc >= 0) SetCcRow(cc, -1);
  row.cc.store(-1, std::memory_order_release);
}

void CCcAssignTable::ClearAssignments() {
  // Runs under the caller's lock; audio-thread readers may see a partly cleared map for a moment.
  for (int32_t c = 0; c < kControllerCount; ++c) SetCcRow(c, -1);
  for (Entry& row : m_rows) row.cc.store(-1, std::memory_order_release);
}

int32_t CCcAssignTable::DefaultController(int entry) const {
  const std::span<const ParamManifestRow> manifest = ParamManifest::Rows();
  if (entry < 0 || entry >= static_cast<int>(manifest.size()) || !GetValue(entry)) return -1;
  return manifest[entry].defaultController;
}

void CCcAssignTable::InstallDefaultMapping() {
  const int parameterRows =
      std::min<int>(GetCount(), static_cast<int>(ParamManifest::Rows().size()));
  for (int i = 0; i < parameterRows; ++i) {
    const int32_t cc = DefaultController(i);
    // Only manifest rows with a value and a default controller are assigned; if two rows share a
    // default, the map keeps the later row.
    if (cc < 0) continue;
    m_rows[i].cc.store(cc, std::memory_order_release);
    SetCcRow(cc, i);
  }
}

void CCcAssignTable::ApplyDefaultMapping(int32_t mapNumber) {
  std::lock_guard<std::mutex> lock(m_assignMutex);
  ClearAssignments();
  // Only the sign of the map number is used.
  if (mapNumber >= 0) InstallDefaultMapping();
}

bool CCcAssignTable::IsDefaultMapping(int32_t mapNumber) const {
  std::lock_guard<std::mutex> lock(m_assignMutex);
  if (mapNumber < 0) {
    for (const auto& row : m_ccMap)
      if (row.load(std::memory_order_relaxed) >= 0) return false;
    return true;
  }
  const int parameterRows =
      std::min<int>(GetCount(), static_cast<int>(ParamManifest::Rows().size()));
  for (int i = 0; i < parameterRows; ++i)
    if (m_rows[i].cc.load(std::memory_order_relaxed) != DefaultController(i)) return false;
  return true;
}

bool CCcAssignTable::AssignByCode(int32_t key, int32_t code) {
  if (!IsCcRecordKey(key)) return false;
  // IsCcRecordKey has passed, so the controller is 0..127.
  const uint32_t controller = static_cast<uint32_t>(key) - static_cast<uint32_t>(kCcRecordBase);
  // A negative code is a record for a free controller: the record is taken, nothing changes.
  if (code < 0) return true;
  // Looked up outside the lock: the code index is fixed after Rebuild.
  const int entry = FindByCode(code);
  std::lock_guard<std::mutex> lock(m_assignMutex);
  // An unknown code or a row without value also counts as taken, so the chunk is not misread as a
  // parameter record.
  if (!Row(entry) || !m_rows[entry].value) return true;
  // A row that showed this controller no longer has it.
  const int owner = m_ccMap[controller].load(std::memory_order_relaxed);
  if (owner >= 0 && owner != entry &&
      m_rows[owner].cc.load(std::memory_order_relaxed) == static_cast<int32_t>(controller))
    m_rows[owner].cc.store(-1, std::memory_order_release);
  // The row's earlier controller is not freed here, which is how a restored row can answer two
  // controllers.
  SetCcRow(static_cast<int32_t>(controller), entry);
  m_rows[entry].cc.store(static_cast<int32_t>(controller), std::memory_order_release);
  return true;
}

void CCcAssignTable::DumpAssignments() const {
  // A std::map lists the controllers in order; names are copied under the lock and the file is
  // written after it is released.
  std::map<int32_t, std::string> assigned;
  {
    std::lock_guard<std::mutex> lock(m_assignMutex);
    for (int i = 0; i < GetCount(); ++i) {
      const int32_t cc = m_rows[i].cc.load(std::memory_order_relaxed);
      if (cc >= 0) assigned.emplace(cc, GetName(i));
    }
  }
  const std::string path = CQelEnvironment::GetInstance().scriptFolder + "/CcAssign.txt";
  std::ofstream out(GT::ToNativePath(path), std::ios::binary | std::ios::trunc);
  if (!out) return;
  // Each line is the controller, right-aligned to three places, and the row's name, as "  7:
  // name".
  for (const auto& [cc, name] : assigned) out << GT::FormatString("%3d: %s\n", cc, name.c_str());
}
