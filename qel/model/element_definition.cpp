/*
 * Parses element bodies with CQelScriptReader into ordered tag and text pairs, sorts a type
 * definition's children into struct-or-panel and value-or-control definitions, and expands "$tag"
 * references in pair texts.
 */
#include "qel/model/element_definition.h"

#include <sstream>

#include "qel/model/monitor_out.h"
#include "qel/model/script_reader.h"

namespace {

void SetFailure(std::string* failure, const std::string& text) {
  if (failure && failure->empty()) *failure = text;
}

}  // namespace

bool CQelElementDefinition::Read(const std::string& body, std::string* failure, int firstLine) {
  std::istringstream stream(body);
  CQelScriptReader reader(stream, firstLine);
  std::string name, text;
  for (;;) {
    reader.ReadTag(name);
    if (name.empty()) break;
    reader.ReadBody(text);
    // A repeated "type" tag overwrites the type, while other tags append in order, duplicates
    // kept, after any children already present.
    if (name == "type")
      type = text;
    else
      children.emplace_back(name, text);
  }
  if (reader.HasFailed()) {
    SetFailure(failure, reader.GetFailure());
    return false;
  }
  return true;
}

bool CQelElementDefinition::Write(std::string& out) const {
  std::string text;
  if (!type.empty()) text += "<type>" + type + "</type>\n";
  for (const auto& [tag, body] : children) text += "<" + tag + ">" + body + "</" + tag + ">\n";
  // An empty definition leaves `out` as it was.
  if (!text.empty()) out = text;
  return true;
}

bool CQelElementDefinition::ExpandMacros(const QelTagTextList& arguments, QelTagTextList& texts) {
  for (auto& entry : texts) {
    std::string work = entry.second;
    bool replaced = false;
    size_t pos = work.find('$');
    while (pos != std::string::npos) {
      const QelTagText* found = nullptr;
      for (const auto& argument : arguments) {
        // Arguments are tried in list order and the first whose tag starts right after the '$'
        // wins, so with "a" listed before "ab", "$ab" becomes the text of "a" followed by "b".
        if (work.compare(pos + 1, argument.first.size(), argument.first) == 0) {
          found = &argument;
          break;
        }
      }
      if (found) {
        work.replace(pos, 1 + found->first.size(), found->second);
        // The search resumes after the inserted text, so a '$' inside an argument's text is not
        // expanded.
        pos = work.find('$', pos + found->second.size());
        replaced = true;
      } else {
        // A '$' matching no argument fails the call only while nothing in this entry has been
        // replaced; entries already expanded stay changed.
        if (!replaced) return false;
        pos = work.find('$', pos + 1);
      }
    }
    entry.second = std::move(work);
  }
  return true;
}

bool CQelTypeDefinition::Read(const std::string& body, CQelTypeDefinition& definition,
                              std::string* failure, int firstLine) {
  std::istringstream stream(body);
  CQelScriptReader reader(stream, firstLine);
  std::string name, text;
  for (;;) {
    reader.ReadTag(name);
    if (name.empty()) break;
    // Taken before the body is read, so the child reader numbers lines from where the body starts.
    const int bodyLine = reader.GetLine();
    reader.ReadBody(text);
    if (reader.HasFailed()) break;
    if (name == "type") {
      definition.element.type = text;
    } else if (name == "struct" || name == "panel" || name == "value" || name == "control") {
      const bool first = name == "struct" || name == "panel";
      auto& list = first ? definition.structsOrPanels : definition.valuesOrControls;
      list.emplace_back();
      if (!list.back().Read(text, failure, bodyLine)) {
        // The message names the type read so far, which is empty when the type tag comes after
        // this child.
        GetMonitorTextOut().Printf(
            first ? "Unable to read struct/panel %s.\n" : "Unable to read value/control %s.\n",
            definition.element.type.c_str());
        return false;
      }
    } else {
      definition.element.children.emplace_back(name, text);
    }
  }
  if (reader.HasFailed()) {
    SetFailure(failure, reader.GetFailure());
    return false;
  }
  return true;
}

const CQelTypeDefinition* CQelTypeDefinition::Find(const std::vector<CQelTypeDefinition>& list,
                                                   const std::string& name) {
  for (const auto& definition : list)
    if (definition.element.type == name) return &definition;
  return nullptr;
}

bool QelTakeLast(QelTagTextList& pairs, const std::string& tag, std::string& text) {
  bool found = false;
  // Example: pairs (a,1),(b,2),(a,3) and tag a leave (b,2) with text "3"; with no match `text` is
  // not touched.
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->first == tag) {
      text = it->second;
      found = true;
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
  return found;
}
