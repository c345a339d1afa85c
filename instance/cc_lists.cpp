// The lists the parameter table is built from, read off the parameter manifest: the rows and
// their order (which every host index, chunk and saved controller assignment depends on), the
// host-automatable rows, the rows whose controller scaling truncates, the level pairs and the
// default controller map. The manifest's source is tools/param_manifest.h.
#include "engine/params/param_manifest.h"
#include "services/buffer_accessor.h"
#include "instance/cc_assign_table.h"

namespace {

template <typename Keep>
std::vector<std::string> PathsOf(Keep keep) {
  std::vector<std::string> paths;
  for (const ParamManifestRow& row : ParamManifest::Rows())
    if (keep(row)) paths.emplace_back(row.path);
  return paths;
}

}  // namespace

const std::vector<std::string>& CCcAssignTable::GetParameterNames() {
  static const std::vector<std::string> names =
      PathsOf([](const ParamManifestRow&) { return true; });
  return names;
}

const std::vector<std::string>& CCcAssignTable::GetHostParameterNames() {
  static const std::vector<std::string> names =
      PathsOf([](const ParamManifestRow& row) { return row.hostIndex >= 0; });
  return names;
}

const std::vector<std::string>& CCcAssignTable::GetUnstoredNames() {
  static const std::vector<std::string> names;
  return names;
}

const std::vector<std::string>& CCcAssignTable::GetTruncatingNames() {
  static const std::vector<std::string> names =
      PathsOf([](const ParamManifestRow& row) { return row.truncates; });
  return names;
}

const std::vector<CCcAssignTable::LevelPair>& CCcAssignTable::GetLevelPairs() {
  static const std::vector<LevelPair> pairs = [] {
    std::vector<LevelPair> out;
    const auto rows = ParamManifest::Rows();
    for (const ParamManifestRow& row : rows)
      if (!row.level && row.partner >= 0) out.push_back({row.path, rows[row.partner].path});
    return out;
  }();
  return pairs;
}

// There is one default map; the number only tells it from "no mapping" at the callers.
const std::vector<CCcAssignTable::DefaultCcPair>& CCcAssignTable::GetDefaultCcMap(int32_t) {
  static const std::vector<DefaultCcPair> pairs = [] {
    std::vector<DefaultCcPair> out;
    for (const ParamDefaultController& pair : ParamManifest::DefaultControllers())
      out.push_back({pair.path, pair.controller});
    return out;
  }();
  return pairs;
}

std::vector<CQelValue*> CCcAssignTable::GetNameCharacterValues(CQelBufferObject* bufferObject) {
  std::vector<CQelValue*> values(CBufferAccessorA::kPatchNameCharacters, nullptr);
  if (const CBufferAccessorA* accessor = GetApplicationAccessor(bufferObject))
    for (int i = 0; i < CBufferAccessorA::kPatchNameCharacters; ++i)
      values[i] = accessor->GetPatchNameCharacter(i);
  return values;
}

std::vector<CQelValue*> CCcAssignTable::GetPatchNameValues(CQelBufferObject* bufferObject) {
  const CBufferAccessorA* accessor = GetApplicationAccessor(bufferObject);
  return {accessor ? accessor->GetPatchName() : nullptr};
}
