/*
 * Runs a process-wide registry that turns script element definitions into struct and value
 * definitions, checks them, and interns them so that equal definitions are shared. ReadStruct and
 * ReadValue take the tags they know out of a tag list, parse addresses and sizes as hexadecimal
 * 7-bit groups, and refuse ranges that would fall outside the parent. They then hand the interned
 * definition to the target. ApplyStructTags and ApplyValueTags run these readers on a copy of an
 * element's tags and treat any tag left over as an error. Definitions stay alive until
 * ClearDefinitions, which deletes every one of them.
 */
#include "qel/model/buffer_manager.h"

#include <cstdio>
#include <memory>
#include <tuple>

#include "qel/model/monitor_out.h"
#include "qel/model/script_handoff.h"
#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"

namespace K = QelValueKind;

namespace {

// Hexadecimal 7-bit groups such as 00 01 20 00, folded into one number.
bool ParseAddress(const std::string& text, CQelAddress& out) {
  std::vector<uint8_t> bytes;
  if (!GT::ParseHexBytes(text.c_str(), bytes)) return false;
  // For example, "00 01 20 00" gives ((0*128 + 1)*128 + 0x20)*128 + 0 = 20480.
  out = CQelAddress::Unpack7Bit(bytes);
  return true;
}

// A range that starts before its parent or ends before it begins (also through 32-bit wrap)
// would place bytes outside the parent; such a script is refused when it is read.
bool IsSoundRange(CQelAddress begin, CQelAddress size) {
  // The sum is done in 64 bits so that the check itself cannot overflow. A begin of 0x7FFFFFF0
  // with a size of 0x20 is refused, while a sum exactly equal to INT32_MAX passes.
  return begin.Get() >= 0 && size.Get() >= 0 && int64_t{begin.Get()} + size.Get() <= INT32_MAX;
}

std::string Hex2(int32_t n) {
  char text[16];
  // A negative n is printed as eight digits because of the cast to unsigned, which text[16] holds.
  std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(n));
  return text;
}

std::string Decimal(int32_t n) { return std::to_string(n); }

}  // namespace

CQelBufferManager& CQelBufferManager::GetInstance() {
  // This is a function-local static: it is built on the first call, its initialization is
  // thread-safe, and it is destroyed at program exit.
  static CQelBufferManager instance;
  return instance;
}

// Buffer objects still listed at exit are left alone: their instances released them before.
CQelBufferManager::~CQelBufferManager() { ClearDefinitions(); }

bool CQelBufferManager::StructLess::operator()(const CQelBufferDefinition* a,
                                               const CQelBufferDefinition* b) const {
  // Two definitions with the same name, begin and end count as one under this order. std::cref
  // avoids copying the names into the tuples.
  return std::make_tuple(std::cref(a->name), a->range.begin.Get(), a->range.end.Get()) <
         std::make_tuple(std::cref(b->name), b->range.begin.Get(), b->range.end.Get());
}

bool CQelBufferManager::ValueLess::operator()(const CQelValueDefinition* a,
                                              const CQelValueDefinition* b) const {
  // The number table is compared by pointer, so equal tables stored at different addresses produce
  // distinct definitions.
  auto key = [](const CQelValueDefinition* d) {
    return std::make_tuple(std::cref(d->name), d->range.begin.Get(), d->range.end.Get(), d->kind,
                           d->minimum, d->maximum, d->defaultNumber, std::cref(d->defaultText),
                           reinterpret_cast<uintptr_t>(d->numberTable));
  };
  return key(a) < key(b);
}

CQelBufferDefinition* CQelBufferManager::InternStructDefinition(CQelBufferDefinition* definition) {
  // The manager takes ownership either way. On a duplicate, the incoming object is deleted and the
  // stored one is returned, so the caller must use only the returned pointer.
  const auto [it, inserted] = m_structDefinitions.insert(definition);
  if (!inserted) delete definition;
  return *it;
}

CQelValueDefinition* CQelBufferManager::InternValueDefinition(CQelValueDefinition* definition) {
  const auto [it, inserted] = m_valueDefinitions.insert(definition);
  if (!inserted) delete definition;
  return *it;
}

void CQelBufferManager::ClearDefinitions() {
  m_structTypes.clear();
  m_rootStructs.clear();
  m_midiStructs.clear();
  // The sets hold each pointer once, so each definition is deleted exactly once.
  for (CQelBufferDefinition* d : m_structDefinitions) delete d;
  m_structDefinitions.clear();
  for (CQelValueDefinition* d : m_valueDefinitions) delete d;
  m_valueDefinitions.clear();
}

bool CQelBufferManager::ReadStruct(CQelStruct& target, QelTagTextList& tags, CQelAddress address,
                                   CQelAddress size) {
  // The unique_ptr frees the definition on every early return.
  auto definition = std::make_unique<CQelBufferDefinition>();
  QelTakeLast(tags, "name", definition->name);
  // Each address and size tag that is handled is erased, and other tags are skipped. What remains
  // are the unknown tags that ApplyStructTags reports. A later tag of the same kind overrides an
  // earlier one, an empty address keeps the caller's address, and an empty size means 0.
  for (auto it = tags.begin(); it != tags.end();) {
    if (it->first == "address") {
      if (!it->second.empty() && !ParseAddress(it->second, address)) {
        target.ReportError("Struct address is invalid.", definition->name, it->second);
        return false;
      }
    } else if (it->first == "size") {
      if (it->second.empty())
        size = 0;
      else if (!ParseAddress(it->second, size)) {
        target.ReportError("Struct size is invalid.", definition->name, it->second);
        return false;
      }
    } else {
      ++it;
      continue;
    }
    it = tags.erase(it);
  }
  // The check runs after the loop because either tag may have changed the address or the size.
  if (!IsSoundRange(address, size)) {
    const auto packed = [](CQelAddress a) {
      std::string text;
      for (uint8_t b : CQelAddress(a).Pack7Bit(4)) text += (text.empty() ? "" : " ") + Hex2(b);
      return text;
    };
    // A negative address is reported as an address error, and any other failure is reported
    // against the size.
    if (address.Get() < 0)
      target.ReportError("Struct address is invalid.", definition->name, packed(address));
    else
      target.ReportError("Struct size is invalid.", definition->name, packed(size));
    return false;
  }
  CQelAddress end = address;
  end += size;
  definition->range = CQelAddressRange(address, end);
  // release() hands ownership to InternStructDefinition, which may delete the object and return an
  // equal one that already exists.
  target.SetDefinition(InternStructDefinition(definition.release()));
  return true;
}

bool CQelBufferManager::ReadValue(CQelValue& target, const std::string& type, QelTagTextList& tags,
                                  CQelAddress address) {
  auto definition = std::make_unique<CQelValueDefinition>();
  std::string name;
  // A value's name is XML-unescaped, while a struct's name is taken as it is.
  if (QelTakeLast(tags, "name", name)) definition->name = GT::XmlUnescape(name);
  const auto fail = [&](const char* message, const std::string& text) {
    target.ReportError(message, definition->name, text);
    return false;
  };

  definition->kind = K::FromName(type);
  if (definition->kind == K::Unknown) return fail("Value type is unknown.", type);
  const bool isString = K::IsString(definition->kind);
  // These bounds are the defaults until a range tag overrides them: 32..126 for strings and 0..127
  // for other kinds.
  definition->minimum = isString ? 32 : 0;
  definition->maximum = isString ? 126 : 127;
  // Without a size tag, the value takes the unit size of its kind.
  CQelAddress size = K::GetUnitSize(definition->kind);

  for (auto it = tags.begin(); it != tags.end();) {
    const std::string& tag = it->first;
    const std::string& text = it->second;
    if (tag == "address") {
      if (!text.empty() && !ParseAddress(text, address))
        return fail("Value address is invalid.", text);
    } else if (tag == "size") {
      if (text.empty())
        size = 0;
      else if (!ParseAddress(text, size))
        return fail("Value size is invalid.", text);
    } else if (tag == "range") {
      if (!K::ParseRange(definition->kind, text, definition->minimum, definition->maximum))
        return fail("Value range is invalid.", text);
    } else if (tag == "default") {
      // A string default is stored as raw text and is only checked against the size after the
      // loop.
      if (isString)
        definition->defaultText = text;
      else if (!K::ParseNumber(definition->kind, text, definition->defaultNumber))
        return fail("Value default is invalid.", text);
    } else if (tag == "numberTableRef") {
      definition->numberTable = QelFindNumberTable(text);
      if (!definition->numberTable) return fail("Unable to find number table.", text);
    } else {
      ++it;
      continue;
    }
    it = tags.erase(it);
  }

  // A value's bytes must lie inside its leaf: a negative address, or a size that is negative or
  // runs past the end of the address space, is refused here.
  if (address.Get() < 0) {
    // The address is shown as four 7-bit groups, such as "7F 7F 7F 7F".
    std::string text;
    for (uint8_t b : address.Pack7Bit(4)) text += (text.empty() ? "" : " ") + Hex2(b);
    return fail("Value address is invalid.", text);
  }
  // The address is already known to be non-negative here, so only the size can fail this test.
  if (!IsSoundRange(address, size)) {
    std::string text;
    for (uint8_t b : size.Pack7Bit(4)) text += (text.empty() ? "" : " ") + Hex2(b);
    return fail("Value size is invalid.", text);
  }

  const int32_t unit = K::GetUnitSize(definition->kind);
  if (K::IsInteger(definition->kind)) {
    // An integer value must occupy exactly one unit, so a size tag that differs is refused.
    if (size.Get() != unit) {
      char message[64];
      std::snprintf(message, sizeof message, "Value size must be %02X.",
                    static_cast<unsigned>(unit));
      return fail(message, Hex2(size.Get()));
    }
    // This runs after all tags are read, so the order of the range and default tags does not
    // matter.
    if (definition->defaultNumber < definition->minimum ||
        definition->defaultNumber > definition->maximum) {
      char message[96];
      std::snprintf(message, sizeof message, "Value default is out of range [%d,%d].",
                    static_cast<int>(definition->minimum), static_cast<int>(definition->maximum));
      return fail(message, Decimal(definition->defaultNumber));
    }
  } else if (isString) {
    // The product is taken in 64 bits. With a unit of 1 and a size of 4, a default of up to four
    // characters fits. Kinds that are neither integer nor string get no check here.
    if (int64_t{size.Get()} < int64_t{unit} * static_cast<int64_t>(definition->defaultText.size()))
      return fail("Value default is too long.", definition->defaultText);
  }

  CQelAddress end = address;
  end += size;
  definition->range = CQelAddressRange(address, end);
  target.SetDefinition(InternValueDefinition(definition.release()));
  return true;
}

void CQelBufferManager::ReportUnknownTags(const char* what, const std::string& name,
                                          const QelTagTextList& tags) {
  GT::ITextOut& out = GetMonitorTextOut();
  // The leftover tag names are printed each followed by ", ", and the line ends after the last
  // one.
  out.Printf("%s contains unknown tags. : %s : ", what, name.c_str());
  for (const auto& pair : tags) out.Printf("%s, ", pair.first.c_str());
  out.Printf("\n");
}

bool CQelBufferManager::ApplyStructTags(const CQelTypeDefinition& type, CQelStruct& target,
                                        CQelAddress address, CQelAddress size) {
  // A copy is made so that erasing tags in ReadStruct leaves the type's own list intact.
  QelTagTextList tags = type.element.children;
  if (!ReadStruct(target, tags, address, size)) {
    GetMonitorTextOut().Printf("Unable convert struct from element definitions. : %s\n",
                               type.GetName().c_str());
    return false;
  }
  // Leftover tags fail the call even though the target already holds its new definition.
  if (!tags.empty()) {
    ReportUnknownTags("Struct type", type.GetName(), tags);
    return false;
  }
  return true;
}

bool CQelBufferManager::ApplyValueTags(const CQelElementDefinition& element, CQelValue& target,
                                       CQelAddress address) {
  // Works on a copy for the same reason, so the element's children survive ReadValue erasing the
  // tags it knows.
  QelTagTextList tags = element.children;
  if (!ReadValue(target, element.type, tags, address)) {
    GetMonitorTextOut().Printf("Unable convert child values from element definitions. : %s\n",
                               element.type.c_str());
    return false;
  }
  // As with structs, the target keeps the definition it was given, although the call still fails.
  if (!tags.empty()) {
    ReportUnknownTags("Value", element.type, tags);
    return false;
  }
  return true;
}
