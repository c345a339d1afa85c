/*
 * Builds and holds the process-wide named resources. Definitions collected from the script are
 * turned into resources per kind by the BuildKind template, in the order BuildResources gives. A
 * failure anywhere clears every kind. The free lookup functions reach the number tables and
 * bitmaps through the singleton.
 */
#include "qel/view/resource_manager.h"

#include "qel/model/monitor_out.h"
#include "qel/view/resource_lookup.h"

CQelResourceManager& CQelResourceManager::GetInstance() {
  // The instance is built on the first call.
  static CQelResourceManager instance;
  return instance;
}

const CQelIntegerTable* QelFindNumberTableResource(const std::string& name) {
  return CQelResourceManager::GetInstance().numberTables.Find(name);
}

CQelBitmap* QelFindBitmapResource(const std::string& name) {
  return CQelResourceManager::GetInstance().bitmaps.Find(name);
}

// Each resource consumes its tags from a copy of the definition's children. Leftover tags, a
// failed read or a duplicate name stop the build at that definition and report it; resources
// already added stay in the set until the caller clears.
template <typename T>
bool CQelResourceManager::BuildKind(const std::vector<CQelElementDefinition>& definitions,
                                    CQelResourceSet<T>& set, const Messages& messages) {
  GT::ITextOut& out = GetMonitorTextOut();
  for (const CQelElementDefinition& definition : definitions) {
    auto resource = std::make_unique<T>();
    QelTagTextList pairs = definition.children;
    if (!resource->ReadAttributes(pairs)) {
      out.Printf(messages.conversion, definition.type.c_str());
      return false;
    }
    if (!pairs.empty()) {
      out.Printf(messages.leftover, resource->GetName().c_str());
      // Prints each unknown tag name followed by ", ", then ends the line.
      for (const QelTagText& pair : pairs) out.Printf("%s, ", pair.first.c_str());
      out.Printf("\n");
      return false;
    }
    const std::string name = resource->GetName();
    // Because the name is checked here, Add's requirement of a free name holds.
    if (set.Find(name)) {
      out.Printf(messages.duplicate, name.c_str());
      return false;
    }
    set.Add(name, std::move(resource));
  }
  return true;
}

bool CQelResourceManager::BuildResources() {
  // clang-format off
  static const Messages kNumberTable = {
      "Unable to convert element definitions %s to integer table.\n",
      "Integer Table %s unknown tags. : ", "Integer table %s is duplicated.\n"};
  static const Messages kBitmap = {
      "Unable to convert bitmap definition %s to bitmap.\n",
      "Bitmap %s unknown tags. : ", "Bitmap %s is duplicated.\n"};
  static const Messages kTextWriter = {
      "Unable to convert element definitions %s to text writer.\n",
      "Text Writer %s unknown tags. : ", "Text writer %s is duplicated.\n"};
  static const Messages kStringTable = {
      "Unable to convert element definitions %s to string table.\n",
      "String Table %s unknown tags. : ", "String table %s is duplicated.\n"};
  // clang-format on
  // Each kind finds the kinds it names already built.
  const bool built = BuildKind(numberTableDefinitions, numberTables, kNumberTable) &&
                     BuildKind(bitmapDefinitions, bitmaps, kBitmap) &&
                     BuildKind(textWriterDefinitions, textWriters, kTextWriter) &&
                     BuildKind(stringTableDefinitions, stringTables, kStringTable);
  // The && chain skips the kinds after the first one that fails. Clear then drops the kinds that
  // did build too, so nothing partial is kept.
  if (!built) {
    Clear();
    return false;
  }
  // On success only the definition lists are emptied; the built resources stay.
  bitmapDefinitions.clear();
  textWriterDefinitions.clear();
  stringTableDefinitions.clear();
  numberTableDefinitions.clear();
  return true;
}

void CQelResourceManager::Clear() {
  bitmapDefinitions.clear();
  bitmaps.Clear();
  textWriterDefinitions.clear();
  textWriters.Clear();
  stringTableDefinitions.clear();
  stringTables.Clear();
  numberTableDefinitions.clear();
  numberTables.Clear();
}

void CQelResourceManager::Dump(GT::ITextOut& out) const {
  // Only the header is printed; the indent is opened and closed with nothing between.
  out.Printf("resource manager\n");
  out.Indent(4);
  out.Indent(-4);
}
