#pragma once
// Script elements as read: plain records of (tag, text) pairs that builders consume later.
#include <string>
#include <utility>
#include <vector>

using QelTagText = std::pair<std::string, std::string>;
using QelTagTextList = std::vector<QelTagText>;

class CQelElementDefinition {
 public:
  std::string type;
  QelTagTextList children;

  // Fills the type and the children from an element's body. False only when the body breaks
  // off inside a child (the input ended before its closing tag); `failure` then says where.
  // `firstLine` is the script line on which the body starts.
  bool Read(const std::string& body, std::string* failure = nullptr, int firstLine = 1);
  bool Write(std::string& out) const;

  // Replaces "$tag" references in the texts of `texts` by the texts of `arguments`.
  static bool ExpandMacros(const QelTagTextList& arguments, QelTagTextList& texts);
};

class CQelTypeDefinition {
 public:
  CQelElementDefinition element;  // type name and own pairs
  std::vector<CQelElementDefinition> structsOrPanels;  // "struct" and "panel" children
  std::vector<CQelElementDefinition> valuesOrControls;  // "value" and "control" children

  const std::string& GetName() const { return element.type; }

  // The failure text, when not null, receives the report of a child that cannot be read.
  static bool Read(const std::string& body, CQelTypeDefinition& definition,
                   std::string* failure = nullptr, int firstLine = 1);
  static const CQelTypeDefinition* Find(const std::vector<CQelTypeDefinition>& list,
                                        const std::string& name);
};

// Takes every pair of `tag` out of the list; returns whether there was one and the text of the
// last one.
bool QelTakeLast(QelTagTextList& pairs, const std::string& tag, std::string& text);
