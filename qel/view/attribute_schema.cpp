/*
 * Reads one attribute's text into the member a schema row targets, choosing the parser by the
 * row's kind. It also checks parsed points and sizes against the coordinate limit. Resource names
 * are looked up in the resource manager's sets. The row's empty-text rule decides whether an empty
 * name is looked up, keeps the member or clears it. Every failure goes to the report callback with
 * the text that caused it before false is returned.
 */
#include "qel/view/attribute_schema.h"

#include <algorithm>

#include "qel/view/resource_manager.h"
#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"

namespace {

template <class T, class Member>
bool ReadReference(const QelAttributeSpec& spec, CQelResourceSet<T>& set, Member*& member,
                   const std::string& text, const char* notFound,
                   const QelAttributeReport& report) {
  // An empty text under kLookUp falls through to Find like any other name.
  if (text.empty() && spec.empty == QelAttributeEmpty::kKeep) return true;
  if (text.empty() && spec.empty == QelAttributeEmpty::kClear) {
    member = nullptr;
    return true;
  }
  // The member takes the lookup's result before the check, so after a failed lookup it holds what
  // Find returned.
  member = set.Find(text);
  if (member) return true;
  report(spec.invalid ? spec.invalid : notFound, text);
  return false;
}

}  // namespace

bool QelReadAttribute(const QelAttributeSpec& spec, const QelAttributeTarget& target,
                      const std::string& text, const QelAttributeReport& report) {
  // The row's own message, or one built from the tag: for tag "modal" that is "modal is invalid."
  const std::string invalid = spec.invalid ? spec.invalid : std::string(spec.tag) + " is invalid.";
  auto fail = [&](const std::string& message) {
    report(message, text);
    return false;
  };
  CQelResourceManager& resources = CQelResourceManager::GetInstance();
  switch (spec.kind) {
    case QelAttributeKind::kInt:
    case QelAttributeKind::kFlag: {
      // Starts from the member's current value, so a lenient row whose text does not scan keeps
      // that value and still goes through the range check; a bool target starts from 0.
      int32_t number = 0;
      int32_t* const member =
          std::get_if<int32_t*>(&target) ? *std::get_if<int32_t*>(&target) : nullptr;
      if (member) number = *member;
      if (!GT::ScanInt(text, number) && !spec.lenient) return fail(invalid);
      // Switch rows use the range 0 to 1: text "2" scans but is reported with outOfRange.
      if (number < spec.minimum || number > spec.maximum)
        return fail(spec.outOfRange ? spec.outOfRange : invalid);
      if (member)
        *member = number;
      else
        *std::get<bool*>(target) = number != 0;
      return true;
    }
    case QelAttributeKind::kText: *std::get<std::string*>(target) = text; return true;
    case QelAttributeKind::kXmlText:
      *std::get<std::string*>(target) = GT::XmlUnescape(text);
      return true;
    case QelAttributeKind::kColor:
      // fail reports and gives false, so the expression is true only when the parse succeeds.
      return GT::CColor::Parse(text, *std::get<GT::CColor*>(target)) || fail(invalid);
    case QelAttributeKind::kPoint:
      return QelParsePoint(text, *std::get<GT::CPoint*>(target)) || fail(invalid);
    case QelAttributeKind::kSize:
      return QelParseSize(text, *std::get<GT::CSize*>(target)) || fail(invalid);
    case QelAttributeKind::kBitmap:
      return ReadReference(spec, resources.bitmaps, *std::get<CQelBitmap**>(target), text,
                           "Unable to find bitmap.", report);
    case QelAttributeKind::kStringTable:
      return ReadReference(spec, resources.stringTables, *std::get<const CQelStringTable**>(target),
                           text, "Unable to find string table.", report);
    case QelAttributeKind::kTextWriter: {
      // A list target gains one writer for each pair of the tag, in list order.
      if (auto* list = std::get_if<std::vector<CQelTextWriter*>*>(&target)) {
        CQelTextWriter* writer = nullptr;
        if (!ReadReference(spec, resources.textWriters, writer, text, "Unable to find text writer.",
                           report))
          return false;
        (*list)->push_back(writer);
        return true;
      }
      return ReadReference(spec, resources.textWriters, *std::get<CQelTextWriter**>(target), text,
                           "Unable to find text writer.", report);
    }
    case QelAttributeKind::kCustom: break;
  }
  return false;
}

bool QelIsCoordinate(int64_t number) {
  // The bounds are inclusive: 16777216 passes and 16777217 fails.
  return number >= -kQelCoordinateLimit && number <= kQelCoordinateLimit;
}

bool QelParsePoint(const std::string& text, GT::CPoint& point) {
  GT::CPoint read;
  // Parses into a local so the caller's point is left untouched when either part fails or lies
  // beyond the limit.
  if (!GT::ParsePoint(text, read) || !QelIsCoordinate(read.x) || !QelIsCoordinate(read.y))
    return false;
  point = read;
  return true;
}

bool QelParseSize(const std::string& text, GT::CSize& size) {
  GT::CSize read;
  if (!GT::ParseSize(text, read) || !QelIsCoordinate(read.cx) || !QelIsCoordinate(read.cy))
    return false;
  size = read;
  return true;
}

bool QelHasTag(const QelTagTextList& pairs, const char* tag) {
  return std::any_of(pairs.begin(), pairs.end(),
                     [tag](const QelTagText& pair) { return pair.first == tag; });
}
