#pragma once
// The script attributes a view, control, operator or resource reads, declared once as a table of
// rows and read by one function. A row names its tag, the kind of text it holds, the member it
// fills, the range a number must lie in and the error lines it reports:
//
//   using A = QelAttribute<CQelPanel>;
//   static const A kRows[] = {
//       A::Int<&CQelPanel::m_closeValue>("closeValue"),
//       A::Flag<&CQelPanel::m_modal>("modal"),
//   };
//   if (!QelReadAttributes(*this, kRows, pairs)) return false;
//
// Every pair whose tag has a row is read in list order and erased; others are left for the
// caller. The first text that does not read is reported as "<message> : <owner> : <text>"
// (the owner's own error line) and the reading stops there with the pair kept. A member keeps
// its default when its tag is absent; a tag given twice is read twice (the last counts, a list
// grows).
//
// A member path of more than one step reaches into a member (m_timeout, then m_duration) or
// through a pointer (a reading struct's self, then the control's member), for locals that only
// the reading needs.
//
// Threads: the user-interface thread, while a panel is built.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "qel/model/element_definition.h"
#include "toolkit/value_types.h"

class CQelBitmap;
class CQelStringTable;
class CQelTextWriter;

enum class QelAttributeKind {
  kInt,  // a number ("%i": decimal, 0x hex, 0 octal)
  kFlag,  // a number; the member is true when it is not 0
  kText,  // the text as it stands
  kXmlText,  // the text with its XML escapes resolved
  kColor,  // "r,g,b" or "r,g,b,a"
  kPoint,  // "x,y", each within kQelCoordinateLimit
  kSize,  // "cx,cy", each within kQelCoordinateLimit
  kBitmap,  // the name of a script bitmap
  kTextWriter,  // the name of a script text writer; a list member collects one a tag
  kStringTable,  // the name of a script string table
  kCustom,  // the row's own reader, which reports its own error
};

// What an empty text does to a resource reference.
enum class QelAttributeEmpty {
  kLookUp,  // looked up like any name (and not found)
  kKeep,  // the member keeps its value
  kClear,  // the member becomes null
};

// The part of a row that does not depend on its owner.
struct QelAttributeSpec {
  const char* tag = "";
  QelAttributeKind kind = QelAttributeKind::kInt;
  // The error for a text that does not read; null means "<tag> is invalid."
  const char* invalid = nullptr;
  // A number outside [minimum, maximum] is reported with outOfRange, or with invalid when null.
  int32_t minimum = std::numeric_limits<int32_t>::min();
  int32_t maximum = std::numeric_limits<int32_t>::max();
  const char* outOfRange = nullptr;
  // A number that does not read leaves the member as it was; only the range is checked.
  bool lenient = false;
  QelAttributeEmpty empty = QelAttributeEmpty::kLookUp;
};

using QelAttributeTarget = std::variant<std::monostate, int32_t*, bool*, std::string*, GT::CColor*,
                                        GT::CPoint*, GT::CSize*, CQelBitmap**, CQelTextWriter**,
                                        std::vector<CQelTextWriter*>*, const CQelStringTable**>;

// An error line of the owner: message and the text that caused it.
using QelAttributeReport = std::function<void(const std::string&, const std::string&)>;

// Reads one attribute's text into its target; false once the error has been reported.
bool QelReadAttribute(const QelAttributeSpec& spec, const QelAttributeTarget& target,
                      const std::string& text, const QelAttributeReport& report);

// The member a path of member pointers names, a pointer step followed to its object.
template <auto First, auto... Rest, class Object>
auto* QelReachMember(Object& object) {
  if constexpr (sizeof...(Rest) == 0) {
    return &(object.*First);
  } else {
    auto& next = object.*First;
    if constexpr (std::is_pointer_v<std::remove_reference_t<decltype(next)>>)
      return QelReachMember<Rest...>(*next);
    else
      return QelReachMember<Rest...>(next);
  }
}

template <class Owner>
struct QelAttribute {
  QelAttributeSpec spec;
  QelAttributeTarget (*target)(Owner&) = nullptr;
  bool (*custom)(Owner&, const std::string&) = nullptr;

  // A number, optionally within [minimum, maximum] (reported with outOfRange, else invalid).
  template <auto... Path>
  static QelAttribute Int(const char* tag, const char* invalid = nullptr,
                          int32_t minimum = std::numeric_limits<int32_t>::min(),
                          int32_t maximum = std::numeric_limits<int32_t>::max(),
                          const char* outOfRange = nullptr) {
    return Make<Path...>({tag, QelAttributeKind::kInt, invalid, minimum, maximum, outOfRange});
  }
  // A number whose text, when it does not read, leaves the member as it was.
  template <auto... Path>
  static QelAttribute LenientInt(const char* tag,
                                 int32_t minimum = std::numeric_limits<int32_t>::min(),
                                 int32_t maximum = std::numeric_limits<int32_t>::max(),
                                 const char* outOfRange = nullptr) {
    QelAttributeSpec spec{tag, QelAttributeKind::kInt, nullptr, minimum, maximum, outOfRange};
    spec.lenient = true;
    return Make<Path...>(spec);
  }
  // Any number, true when not 0.
  template <auto... Path>
  static QelAttribute Flag(const char* tag, const char* invalid = nullptr) {
    return Make<Path...>({tag, QelAttributeKind::kFlag, invalid});
  }
  // 0 or 1 only, true for 1.
  template <auto... Path>
  static QelAttribute Switch(const char* tag, const char* invalid, const char* outOfRange) {
    return Make<Path...>({tag, QelAttributeKind::kFlag, invalid, 0, 1, outOfRange});
  }
  template <auto... Path>
  static QelAttribute Of(QelAttributeKind kind, const char* tag, const char* invalid = nullptr,
                         QelAttributeEmpty empty = QelAttributeEmpty::kLookUp) {
    QelAttributeSpec spec{tag, kind, invalid};
    spec.empty = empty;
    return Make<Path...>(spec);
  }
  template <auto... Path>
  static QelAttribute Text(const char* tag) {
    return Of<Path...>(QelAttributeKind::kText, tag);
  }
  template <auto... Path>
  static QelAttribute XmlText(const char* tag) {
    return Of<Path...>(QelAttributeKind::kXmlText, tag);
  }
  template <auto... Path>
  static QelAttribute Color(const char* tag, const char* invalid = nullptr) {
    return Of<Path...>(QelAttributeKind::kColor, tag, invalid);
  }
  template <auto... Path>
  static QelAttribute Point(const char* tag, const char* invalid = nullptr) {
    return Of<Path...>(QelAttributeKind::kPoint, tag, invalid);
  }
  template <auto... Path>
  static QelAttribute Size(const char* tag, const char* invalid = nullptr) {
    return Of<Path...>(QelAttributeKind::kSize, tag, invalid);
  }
  // "Unable to find bitmap." unless told otherwise.
  template <auto... Path>
  static QelAttribute Bitmap(const char* tag, QelAttributeEmpty empty = QelAttributeEmpty::kLookUp,
                             const char* invalid = nullptr) {
    return Of<Path...>(QelAttributeKind::kBitmap, tag, invalid, empty);
  }
  // "Unable to find text writer." unless told otherwise.
  template <auto... Path>
  static QelAttribute TextWriter(const char* tag, const char* invalid = nullptr) {
    return Of<Path...>(QelAttributeKind::kTextWriter, tag, invalid);
  }
  template <auto... Path>
  static QelAttribute StringTable(const char* tag, const char* invalid,
                                  QelAttributeEmpty empty = QelAttributeEmpty::kLookUp) {
    return Of<Path...>(QelAttributeKind::kStringTable, tag, invalid, empty);
  }
  // A tag the owner reads itself; the reader reports its own error.
  static QelAttribute Custom(const char* tag, bool (*read)(Owner&, const std::string&)) {
    QelAttribute row;
    row.spec = {tag, QelAttributeKind::kCustom};
    row.custom = read;
    return row;
  }

 private:
  template <auto... Path>
  static QelAttribute Make(const QelAttributeSpec& spec) {
    QelAttribute row;
    row.spec = spec;
    row.target = [](Owner& owner) { return QelAttributeTarget(QelReachMember<Path...>(owner)); };
    return row;
  }
};

// Whether a pair of that tag is in the list.
bool QelHasTag(const QelTagTextList& pairs, const char* tag);

// Every number of the script's geometry (positions, sizes, and the view rectangles made of them)
// lies within this distance of 0: far beyond any screen, and small enough that a sum of a few
// edges and sizes (a right edge, a middle, a place in a parent) stays in 32 bits.
constexpr int32_t kQelCoordinateLimit = 1 << 24;
bool QelIsCoordinate(int64_t number);
// A point or size as GT::ParsePoint and GT::ParseSize read it, false also for a number beyond the
// limit; nothing changes then.
bool QelParsePoint(const std::string& text, GT::CPoint& point);
bool QelParseSize(const std::string& text, GT::CSize& size);

// Reads and erases every pair a row names, in list order; false after the first error.
template <class Owner, size_t N>
bool QelReadAttributes(Owner& owner, const QelAttribute<Owner> (&rows)[N], QelTagTextList& pairs,
                       const QelAttributeReport& report) {
  for (auto it = pairs.begin(); it != pairs.end();) {
    const QelAttribute<Owner>* row = nullptr;
    for (const QelAttribute<Owner>& candidate : rows) {
      if (it->first == candidate.spec.tag) {
        row = &candidate;
        break;
      }
    }
    if (!row) {
      ++it;
      continue;
    }
    const bool read = row->custom
                          ? row->custom(owner, it->second)
                          : QelReadAttribute(row->spec, row->target(owner), it->second, report);
    if (!read) return false;
    it = pairs.erase(it);
  }
  return true;
}

// Error lines through the ReportError of a view, operator or resource; QelReportThrough<Base> picks
// a base's.
template <class Reporter>
QelAttributeReport QelReportThrough(Reporter& reporter) {
  return [&reporter](const std::string& message, const std::string& text) {
    reporter.ReportError(message, text);
  };
}

// The same, reporting through the owner's own error lines.
template <class Owner, size_t N>
bool QelReadAttributes(Owner& owner, const QelAttribute<Owner> (&rows)[N], QelTagTextList& pairs) {
  return QelReadAttributes(owner, rows, pairs, QelReportThrough(owner));
}
