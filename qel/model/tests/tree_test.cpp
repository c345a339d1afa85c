/*
 * Exercises the runtime tree that definitions turn into: a CQelRootStruct with node and leaf
 * structs beneath it, where each leaf holds a byte buffer and CQelValue entries that read and
 * write numbers and texts in it. Trees are built by hand through m_buffers.ReadStruct and
 * ReadValue, which consume the tags they recognise and share equal definitions. Associate then
 * binds values to bytes, and every test calls it before ResetToDefaults, lookups, writes, dumps or
 * MIDI sends. Addresses and sizes in tags are hex byte groups read seven bits per byte, so "01 00"
 * is 128.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "model_fixture.h"
#include "qel/model/struct.h"
#include "qel/model/value.h"

namespace K = QelValueKind;
using Bytes = std::vector<uint8_t>;

namespace {

class CRecordingOutput : public IQelMidiOutput {
 public:
  // Records the address as a plain integer together with the bytes, and always reports success.
  bool SendDataSet(CQelAddress address, const std::vector<uint8_t>& data) override {
    m_sent.emplace_back(address.Get(), data);
    return true;
  }
  std::vector<std::pair<int32_t, Bytes>> m_sent;
};

}  // namespace

class TreeTest : public ModelTest {
 protected:
  // A root "sys" of `rootSize` bytes at `rootAddress` holding one leaf "common".
  void MakeTree(int32_t rootAddress = 0, const char* rootSize = "01 00",
                const char* leafAddress = "", const char* leafSize = "10") {
    // The root gets rootAddress as its default address and reads its size from rootSize, so the
    // defaults give 0..128.
    m_root.reset(new CQelRootStruct);
    QelTagTextList rootTags = {{"name", "sys"}, {"size", rootSize}};
    ASSERT_TRUE(m_buffers.ReadStruct(*m_root, rootTags, rootAddress, 0));
    // The leaf is pushed into the root's child list and also kept in m_leaf so tests can reach it
    // directly. Resetting m_root replaces the whole tree.
    m_leaf = new CQelLeafStruct;
    m_root->GetChildStructs()->push_back(m_leaf);
    QelTagTextList leafTags = {{"name", "common"}, {"address", leafAddress}, {"size", leafSize}};
    // An empty leafAddress falls back to the default of 0 passed here, so the leaf starts at the
    // root's first byte.
    ASSERT_TRUE(m_buffers.ReadStruct(*m_leaf, leafTags, 0, 0));
  }
  // Appends a value read from `pairs` at the end of the previous one.
  bool AddValue(const std::string& type, QelTagTextList pairs) {
    std::vector<CQelValue>& values = *m_leaf->GetValues();
    // Each new value starts where the last one ends, unless its own address tag says otherwise.
    const int32_t address = values.empty() ? 0 : values.back().GetRange().end.Get();
    values.emplace_back();
    // ReadValue removes the tags it understands, so any pair left over means a rejected tag and
    // counts as failure.
    if (m_buffers.ReadValue(values.back(), type, pairs, address) && pairs.empty()) return true;
    // The half-read value is dropped, so the leaf's list never keeps an entry without a
    // definition.
    values.pop_back();
    return false;
  }
  CQelValue& Value(size_t i) { return (*m_leaf->GetValues())[i]; }
  // Returns a copy, which shows the bytes as they were at the time of the call.
  Bytes Data() const { return *m_leaf->GetData(); }

  std::unique_ptr<CQelRootStruct> m_root;
  CQelLeafStruct* m_leaf = nullptr;
};

// Instantiates the fixture's "tone" type as one leaf, with the root struct element's tags as the
// macro arguments, the way struct types are instantiated.
TEST_F(TreeTest, FixtureBuildsEveryValueKind) {
  ASSERT_TRUE(CQelSystem::GetInstance().ReadScriptFile(VELTRA_TEST_DATA_DIR "/every_kind.xml"));
  const CQelTypeDefinition* tone = CQelTypeDefinition::Find(m_buffers.m_structTypes, "tone");
  ASSERT_NE(tone, nullptr);
  const CQelElementDefinition& sys = m_buffers.m_rootStructs.at(0);
  m_root.reset(new CQelRootStruct);
  QelTagTextList rootTags = {{"name", "dev"}, {"size", "01 00"}};
  ASSERT_TRUE(m_buffers.ReadStruct(*m_root, rootTags, 0, 0));
  m_leaf = new CQelLeafStruct;
  m_root->GetChildStructs()->push_back(m_leaf);
  // A copy is expanded, so the loaded type keeps its $ macros.
  CQelTypeDefinition type = *tone;
  // The root struct element's tags serve as macro arguments, which is how the leaf ends up named
  // sys.
  ASSERT_TRUE(CQelElementDefinition::ExpandMacros(sys.children, type.element.children));
  int32_t address = 0, size = 0;
  for (CQelElementDefinition& d : type.valuesOrControls) {
    ASSERT_TRUE(CQelElementDefinition::ExpandMacros(sys.children, d.children));
    m_leaf->GetValues()->emplace_back();
    // Each value is placed after the previous one's end unless its tags give an address. The
    // leaf's size is the largest end seen, 0x52 here.
    ASSERT_TRUE(m_buffers.ApplyValueTags(d, m_leaf->GetValues()->back(), address)) << TakeMonitor();
    address = m_leaf->GetValues()->back().GetRange().end.Get();
    size = std::max(size, address);
  }
  ASSERT_TRUE(m_buffers.ApplyStructTags(type, *m_leaf, 0, size)) << TakeMonitor();
  EXPECT_EQ(m_leaf->GetName(), "sys");
  EXPECT_EQ(m_leaf->GetRange(), CQelAddressRange(0, 0x52));
  ASSERT_TRUE(m_root->Associate(nullptr)) << TakeMonitor();
  m_root->ResetToDefaults();

  struct Case {
    const char* name;
    int32_t kind;
    int32_t begin, end, number;
    const char* text;
  };
  // Numbers are the defaults read back, with the range in leaf offsets. word's all-ones nibbles
  // read as -1 and eight's as -2. Texts come back padded with spaces to the value's character
  // length.
  const Case cases[] = {
      {"level", K::Int1x7, 0, 1, 100, ""},
      {"pan", K::Int1x7, 1, 2, 64, ""},
      {"cutoff", K::Int2x7, 2, 4, 8192, ""},
      {"fine", K::Int3x7, 4, 7, 0, ""},
      {"time", K::Int4x7, 7, 11, 0, ""},
      {"wide", K::Int5x7, 11, 16, 0, ""},
      {"depth", K::Int2x4, 16, 18, 128, ""},
      {"rate", K::Int3x4, 18, 21, 0, ""},
      {"word", K::Int4x4, 21, 25, -1, ""},
      {"five", K::Int5x4, 25, 30, 0, ""},
      {"six", K::Int6x4, 30, 36, 0, ""},
      {"seven", K::Int7x4, 36, 43, 0, ""},
      {"eight", K::Int8x4, 43, 51, -2, ""},
      {"step", K::Int1x7, 51, 52, 20, ""},
      {"title", K::StringNx7, 52, 60, 0, "Init    "},
      {"label", K::StringNx4, 60, 68, 0, "AB  "},
      {"tag & id", K::StringNx7, 0x50, 0x52, 0, "  "},
  };
  ASSERT_EQ(m_leaf->GetValues()->size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    CQelValue* v = nullptr;
    ASSERT_TRUE(m_root->FindValue(std::string("dev.sys.") + c.name, v)) << c.name;
    EXPECT_EQ(v, &Value(i));
    EXPECT_EQ(v->GetDefinition()->kind, c.kind) << c.name;
    EXPECT_EQ(v->GetRange(), CQelAddressRange(c.begin, c.end)) << c.name;
    EXPECT_EQ(v->GetNumber(), c.number) << c.name;
    EXPECT_EQ(v->GetText(), c.text) << c.name;
  }
  // The number table maps indices to the stored numbers.
  CQelValue& step = Value(13);
  // step's default number 20 is index 2. The number table maps index 3 to 30 and has four entries.
  EXPECT_EQ(step.GetIndex(), 2);
  step.SetIndex(3);
  EXPECT_EQ(step.GetNumber(), 30);
  EXPECT_EQ(step.GetDefinition()->GetIndexCount(), 4);
  // A value without a range spans its whole kind, 0..127 for one seven-bit byte.
  EXPECT_EQ(Value(1).GetDefinition()->minimum, 0);
  EXPECT_EQ(Value(1).GetDefinition()->maximum, 127);
  const Bytes d = Data();
  // stringNx4 spreads each character over two bytes, high nibble first: 'A' is 0x41, stored as 4,
  // 1.
  EXPECT_EQ(Bytes(d.begin() + 60, d.begin() + 64), (Bytes{4, 1, 4, 2}));
  // Int8x4 stores one nibble per byte, high nibble first: -2 is 0xFFFFFFFE, so seven 15s and then
  // a 14.
  EXPECT_EQ(Bytes(d.begin() + 43, d.begin() + 51), (Bytes{15, 15, 15, 15, 15, 15, 15, 14}));
  // Equal definitions are shared by every value that has them.
  const size_t count = m_buffers.GetValueDefinitionCount();
  CQelValue again;
  QelTagTextList pairs = type.valuesOrControls[0].children;
  // Reading the same tags again returns the existing definition pointer and adds no new
  // definition.
  ASSERT_TRUE(m_buffers.ReadValue(again, "int1x7", pairs, 0));
  EXPECT_EQ(again.GetDefinition(), Value(0).GetDefinition());
  EXPECT_EQ(m_buffers.GetValueDefinitionCount(), count);
}

TEST_F(TreeTest, ValueElementsRefusedWithTheirMessage) {
  MakeTree();
  struct Case {
    const char* type;
    QelTagTextList pairs;
    const char* monitor;
  };
  // clang-format off
  const Case cases[] = {
      {"int9x7", {{"name", "v"}}, "Value type is unknown. : v : int9x7\n"},
      {"custom", {{"name", "v"}}, "Value type is unknown. : v : custom\n"},
      {"int2x7", {{"name", "cutoff"}, {"size", "03"}}, "Value size must be 02. : cutoff : 03\n"},
      {"int1x7", {{"name", "v"}, {"address", "0G"}}, "Value address is invalid. : v : 0G\n"},
      {"int1x7", {{"name", "v"}, {"size", "02"}}, "Value size must be 01. : v : 02\n"},
      {"int1x7", {{"name", "v"}, {"size", "x"}}, "Value size is invalid. : v : x\n"},
      {"int1x7", {{"name", "v"}, {"range", "10 ,20"}}, "Value range is invalid. : v : 10 ,20\n"},
      {"int1x7", {{"name", "v"}, {"default", "1x"}}, "Value default is invalid. : v : 1x\n"},
      {"int1x7", {{"name", "v"}, {"default", "200"}}, "Value default is out of range [0,127]. : v : 200\n"},
      {"int1x7", {{"name", "v"}, {"range", "10,20"}}, "Value default is out of range [10,20]. : v : 64\n"},
      {"int1x7", {{"name", "v"}, {"numberTableRef", "none"}}, "Unable to find number table. : v : none\n"},
      {"stringNx7", {{"name", "s"}, {"size", "04"}, {"default", "ABCDE"}}, "Value default is too long. : s : ABCDE\n"},
      {"stringNx4", {{"name", "s"}, {"size", "03"}, {"default", "AB"}}, "Value default is too long. : s : AB\n"},
      // Ranges that would place bytes outside the leaf are refused when the script is read.
      {"int1x7", {{"name", "v"}, {"address", "7F 7F 7F 7F 7F"}}, "Value address is invalid. : v : 7F 7F 7F 7F\n"},
      {"stringNx7", {{"name", "s"}, {"size", "7F 7F 7F 7F 7F"}}, "Value size is invalid. : s : 7F 7F 7F 7F\n"},
      {"stringNx7", {{"name", "s"}, {"address", "07 7F 7F 7F 7F"}, {"size", "01 00"}}, "Value size is invalid. : s : 00 00 01 00\n"},
      {"int1x7", {{"name", "a &amp; b"}, {"type", "x"}}, ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    CQelValue v;
    // ReadValue consumes the pairs, so each case works on its own copy.
    QelTagTextList pairs = c.pairs;
    // An empty expected message marks a case that must succeed. The last case keeps its type tag
    // among the leftovers for the caller to handle.
    const bool expectOk = std::string(c.monitor).empty();
    // Each message ends with the rejected text. Parsed addresses and sizes are echoed as four byte
    // groups. The range 10,20 case fails on the implied default of 64.
    EXPECT_EQ(m_buffers.ReadValue(v, c.type, pairs, 0), expectOk) << c.monitor;
    EXPECT_EQ(TakeMonitor(), c.monitor);
    if (!expectOk) {
      // A refused value gets no definition and stays unbound.
      EXPECT_EQ(v.GetDefinition(), nullptr);
    }
  }
}

TEST_F(TreeTest, ValueElementDefaultsAndLeftovers) {
  MakeTree();
  QelTagTextList pairs = {{"name", "a &amp; b"}, {"type", "x"}, {"address", ""}, {"name", "c"}};
  CQelValue v;
  // An empty type still gives a one-byte value with default 64. The last name wins, and the empty
  // address falls back to the given 5.
  ASSERT_TRUE(m_buffers.ReadValue(v, "", pairs, 5));
  EXPECT_EQ(pairs, (QelTagTextList{{"type", "x"}}));  // left for the caller to reject
  EXPECT_EQ(v.GetName(), "c");
  EXPECT_EQ(v.GetRange(), CQelAddressRange(5, 6));
  EXPECT_EQ(v.GetDefinition()->defaultNumber, 64);
  struct Case {
    const char* type;
    const char* range;
    const char* def;
    int32_t lo, hi, number;
  };
  // A range written with S is shifted by half the kind's span. For int1x7, -64S..63S becomes
  // 0..127 and default -1S becomes 63. For int2x4, 10S..20S becomes 138..148 and 15S becomes 143.
  // Without S the range keeps its negative numbers.
  const Case cases[] = {
      {"int1x7", "-64S,63S", nullptr, 0, 127, 64},
      {"int1x7", "-64S,63S", "-1S", 0, 127, 63},
      {"int2x4", "10S,20S", "15S", 138, 148, 143},
      {"int1x7", "-64,63", "-1", -64, 63, -1},
  };
  for (const auto& c : cases) {
    QelTagTextList p = {{"name", "n"}, {"range", c.range}};
    if (c.def) p.emplace_back("default", c.def);
    CQelValue value;
    ASSERT_TRUE(m_buffers.ReadValue(value, c.type, p, 0)) << TakeMonitor();
    EXPECT_EQ(value.GetDefinition()->minimum, c.lo);
    EXPECT_EQ(value.GetDefinition()->maximum, c.hi);
    EXPECT_EQ(value.GetDefinition()->defaultNumber, c.number);
  }
}

TEST_F(TreeTest, LeftoverTagsAreRefused) {
  MakeTree();
  CQelElementDefinition value;
  value.type = "int1x7";
  value.children = {{"name", "v"}, {"colour", "red"}, {"size", "01"}, {"shape", ""}};
  CQelValue v;
  // Leftover tags are listed by name in their order, each followed by a comma and a space.
  EXPECT_FALSE(m_buffers.ApplyValueTags(value, v, 0));
  EXPECT_EQ(TakeMonitor(), "Value contains unknown tags. : int1x7 : colour, shape, \n");
  value.type = "zz";
  // An unknown type adds a second line that names the element definition's type.
  EXPECT_FALSE(m_buffers.ApplyValueTags(value, v, 0));
  EXPECT_EQ(TakeMonitor(),
            "Value type is unknown. : v : zz\n"
            "Unable convert child values from element definitions. : zz\n");
  CQelTypeDefinition type;
  type.element.type = "tone";
  type.element.children = {{"name", "t"}, {"bogus", "1"}};
  CQelLeafStruct s;
  EXPECT_FALSE(m_buffers.ApplyStructTags(type, s, 0, 4));
  EXPECT_EQ(TakeMonitor(), "Struct type contains unknown tags. : tone : bogus, \n");
  type.element.children = {{"name", "t"}, {"size", "G"}};
  EXPECT_FALSE(m_buffers.ApplyStructTags(type, s, 0, 4));
  EXPECT_EQ(TakeMonitor(),
            "Struct size is invalid. : t : G\n"
            "Unable convert struct from element definitions. : tone\n");
  type.element.children = {{"name", "t"}};
  // The struct begins at the offset passed in and spans the given size, 2..6 here.
  EXPECT_TRUE(m_buffers.ApplyStructTags(type, s, 2, 4));
  EXPECT_EQ(s.GetRange(), CQelAddressRange(2, 6));
}

TEST_F(TreeTest, StructElements) {
  struct Case {
    QelTagTextList tags;
    bool ok;
    int32_t begin, end;
    const char* monitor;
  };
  // clang-format off
  const Case cases[] = {
      {{{"name", "a"}, {"name", "b"}, {"address", "00 01 20 00"}, {"size", "10"}}, true, 20480, 20496, ""},
      {{{"name", "a"}}, true, 7, 10, ""},
      {{{"name", "a"}, {"address", ""}, {"size", ""}}, true, 7, 7, ""},
      {{{"name", "a"}, {"address", "1G"}}, false, 0, 0, "Struct address is invalid. : a : 1G\n"},
      {{{"name", "a"}, {"size", "100"}}, false, 0, 0, "Struct size is invalid. : a : 100\n"},
      {{{"name", "a"}, {"address", "7F 7F 7F 7F 7F"}}, false, 0, 0, "Struct address is invalid. : a : 7F 7F 7F 7F\n"},
      {{{"name", "a"}, {"size", "08 00 00 00 00"}}, false, 0, 0, "Struct size is invalid. : a : 00 00 00 00\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    CQelLeafStruct s;
    QelTagTextList tags = c.tags;
    // An unrecognised tag is added to every case to show that ReadStruct removes only the tags it
    // reads.
    tags.emplace_back("other", "kept");
    // 7 and 3 are the default address and size, so a name alone gives 7..10, while empty tags give
    // 7..7. Addresses read seven bits per byte: 00 01 20 00 is 16384 + 0x20 * 128 = 20480.
    EXPECT_EQ(m_buffers.ReadStruct(s, tags, 7, 3), c.ok) << c.monitor;
    EXPECT_EQ(TakeMonitor(), c.monitor);
    if (c.ok) {
      EXPECT_EQ(s.GetRange(), CQelAddressRange(c.begin, c.end));
      EXPECT_EQ(tags, (QelTagTextList{{"other", "kept"}}));
    } else {
      // A failed read leaves the struct without a definition.
      EXPECT_EQ(s.GetDefinition(), nullptr);
    }
  }
  // Equal structs share one definition.
  CQelLeafStruct a, b;
  QelTagTextList ta = {{"name", "x"}}, tb = {{"name", "x"}};
  m_buffers.ReadStruct(a, ta, 0, 4);
  m_buffers.ReadStruct(b, tb, 0, 4);
  // Equal tag sets share one definition, compared here by pointer.
  EXPECT_EQ(a.GetDefinition(), b.GetDefinition());
  EXPECT_EQ(CQelStruct::Create(3), nullptr);
  std::unique_ptr<CQelStruct> node(CQelStruct::Create(1));
  EXPECT_EQ(node->GetKind(), 1);
}

TEST_F(TreeTest, AssociateKeepsEveryRangeInsideItsParent) {
  struct Case {
    const char* leafAddress;
    const char* leafSize;
    const char* valueAddress;
    bool ok;
    const char* monitor;
  };
  // clang-format off
  const Case cases[] = {
      {"00", "10", "0F", true, ""},
      {"7F", "01", "00", true, ""},  // the leaf ends exactly at the root's size
      {"7F", "02", "00", false, "Struct address range exceeds parent struct's one. : sys.common\n"},
      {"00", "10", "10", false, "Value address range exceeds parent struct's one. : sys.common.v\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // The root spans 0..128. A leaf at 0x7F of size 1 ends on 128 and fits, while size 2 overruns.
    // A value at 0x10 in a 16-byte leaf overruns by one byte.
    MakeTree(0, "01 00", c.leafAddress, c.leafSize);
    ASSERT_TRUE(AddValue("int1x7", {{"name", "v"}, {"address", c.valueAddress}}));
    EXPECT_EQ(m_root->Associate(nullptr), c.ok) << c.monitor;
    EXPECT_EQ(TakeMonitor(), c.monitor);
  }
  // Ranges made by program code are tested too: a negative begin never binds.
  MakeTree();
  m_leaf->GetValues()->emplace_back();
  // A definition built in code skips the script checks, yet Associate still refuses its negative
  // begin.
  CQelValueDefinition negative("neg", CQelAddressRange(-1, 0), K::Int1x7, 0, 127, 0, "", nullptr);
  Value(0).SetDefinition(&negative);
  EXPECT_FALSE(m_root->Associate(nullptr));
  Value(0).SetNumber(5);  // unbound: stores nothing and does not crash
  EXPECT_EQ(Value(0).GetNumber(), 0);
  m_leaf->GetValues()->clear();
  // A struct with begin above end is refused too; both messages pile up until TakeMonitor reads
  // them.
  CQelBufferDefinition inverted("node", CQelAddressRange(8, 4));
  auto* node = new CQelNodeStruct;
  node->SetDefinition(&inverted);
  m_root->GetChildStructs()->push_back(node);
  EXPECT_FALSE(m_root->Associate(nullptr));
  EXPECT_EQ(TakeMonitor(),
            "Value address range exceeds parent struct's one. : sys.common.neg\n"
            "Struct's address range exceeds parent struct's one. : sys.node\n");
}

TEST_F(TreeTest, FindByName) {
  MakeTree();
  ASSERT_TRUE(AddValue("int1x7", {{"name", "level"}}));
  ASSERT_TRUE(m_root->Associate(nullptr));
  struct Case {
    const char* name;
    bool value;
    bool structFound;
    const CQelStruct* which;
  };
  // clang-format off
  const Case cases[] = {
      {"sys.common.level", true, false, nullptr},
      {"sys.common", false, true, m_leaf},
      {"sys", false, true, m_root.get()},
      {"sys.", false, false, nullptr},
      {"sy.common.level", false, false, nullptr},
      {"sys.common.level.x", false, false, nullptr},
      {"sys.commonX", false, false, nullptr},
      {"", false, false, nullptr},
  };
  // clang-format on
  for (const auto& c : cases) {
    CQelValue* v = nullptr;
    CQelStruct* s = nullptr;
    // Lookups take the full dotted path from the root's name. A trailing dot, a wrong or extra
    // segment, or an empty name fails and leaves the out pointer null.
    EXPECT_EQ(m_root->FindValue(c.name, v), c.value) << c.name;
    EXPECT_EQ(v, c.value ? &Value(0) : nullptr) << c.name;
    EXPECT_EQ(m_root->FindStruct(c.name, s), c.structFound) << c.name;
    EXPECT_EQ(s, c.which) << c.name;
  }
}

TEST_F(TreeTest, WriteRangeCopiesTheOverlapAndListsValues) {
  // The leaf sits at 0x18..0x28 inside the root. Values a, b and c fill offsets 0..12, and d
  // overlaps them at 6..10.
  MakeTree(0, "01 00", "18", "10");
  for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(AddValue("int4x7", {{"name", name}}));
  ASSERT_TRUE(AddValue("int4x7", {{"name", "d"}, {"address", "06"}}));
  ASSERT_TRUE(m_root->Associate(nullptr));
  Bytes bytes(16);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  std::vector<CQelValue*> touched;
  // Bytes map by absolute address: the leaf's first byte, 0x18, takes bytes[8] = 9. So leaf
  // offsets 0..7 get 9..16 and offset 8 stays 0. a, b and d overlap those eight bytes and are
  // listed in value order; c starts at 8 and is left out.
  EXPECT_TRUE(m_root->WriteRange(CQelAddressRange(0x10, 0x20), bytes.data(), touched));
  EXPECT_EQ(touched, (std::vector<CQelValue*>{&Value(0), &Value(1), &Value(3)}));
  const Bytes data = Data();
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 9), (Bytes{9, 10, 11, 12, 13, 14, 15, 16, 0}));
  touched.clear();
  // A range that misses every leaf returns false and lists nothing.
  EXPECT_FALSE(m_root->WriteRange(CQelAddressRange(0x40, 0x50), bytes.data(), touched));
  EXPECT_TRUE(touched.empty());
}

TEST_F(TreeTest, CloneReadsItsOwnBytes) {
  MakeTree();
  ASSERT_TRUE(AddValue("int2x7", {{"name", "v"}, {"range", "0,16383"}, {"default", "5"}}));
  ASSERT_TRUE(m_root->Associate(nullptr));
  m_root->ResetToDefaults();
  std::unique_ptr<CQelStruct> copy(m_root->Clone());
  CQelValue* copied = nullptr;
  ASSERT_TRUE(copy->FindValue("sys.common.v", copied));
  std::vector<CQelValue*> touched;
  const Bytes fresh = {0x01, 0x00};
  // Writing 01 00 to the copy gives 128 as two seven-bit bytes, while the original's bytes still
  // hold 5.
  copy->WriteRange(CQelAddressRange(0, 2), fresh.data(), touched);
  EXPECT_EQ(copied->GetNumber(), 128);
  EXPECT_EQ(Value(0).GetNumber(), 5);
  EXPECT_EQ(copy->CountLeafStructs(), 1);
}

TEST_F(TreeTest, DumpsAndRelocation) {
  // The root sits at 256 with 16 bytes and holds a two-byte leaf. The dump prints addresses as
  // four seven-bit groups, so 256 appears as 00 00 02 00.
  MakeTree(256, "10", "", "02");
  ASSERT_TRUE(AddValue("int1x7", {{"name", "v"}, {"range", "-64,63"}, {"default", "-1"}}));
  ASSERT_TRUE(AddValue("stringNx7", {{"name", "s"}, {"size", "01"}, {"default", "A"}}));
  ASSERT_TRUE(m_root->Associate(nullptr));
  m_root->ResetToDefaults();
  GT::CTextOutString out;
  // -1 in one seven-bit byte is stored as 7F, and 'A' as 41. The string, given no range, shows
  // 32..126.
  m_root->Dump(out);
  EXPECT_EQ(static_cast<std::string>(out),
            "sys, begin=00 00 02 00, end=00 00 02 10, size=16\n"
            "    sys.common, begin=00 00 02 00, end=00 00 02 02, size=2, data=7F 41 \n"
            "        sys.common.v, begin=00 00 02 00, end=00 00 02 01, size=1, type=int1x7, "
            "range=-64 63, default=-1, value=-1\n"
            "        sys.common.s, begin=00 00 02 01, end=00 00 02 02, size=1, type=stringNx7, "
            "range=32 126, default=A, value=A\n");
  {
    // The relocator moves the leaf's absolute range only while it exists; leaving the block puts
    // the leaf back at 256.
    CQelBufferRelocator move(*m_leaf, 0x1000);
    EXPECT_EQ(m_leaf->GetAbsoluteRange(), CQelAddressRange(0x1000, 0x1002));
  }
  EXPECT_EQ(m_leaf->GetAbsoluteRange(), CQelAddressRange(256, 258));
  EXPECT_TRUE(Value(0).IsDescendantOf(m_root.get()));
  // IsDescendantOf is strict: a struct is not its own descendant.
  EXPECT_FALSE(m_root->IsDescendantOf(m_root.get()));

  // Array elements after the first show only their names.
  std::unique_ptr<CQelRootStruct> bank(new CQelRootStruct);
  QelTagTextList tags = {{"name", "b"}, {"size", "10"}};
  m_buffers.ReadStruct(*bank, tags, 0, 0);
  for (const char* name : {"x[0]", "x[1]"}) {
    auto* node = new CQelNodeStruct;
    QelTagTextList t = {{"name", name}};
    m_buffers.ReadStruct(*node, t, 0, 0);
    auto* inner = new CQelLeafStruct;
    QelTagTextList ti = {{"name", "in"}};
    m_buffers.ReadStruct(*inner, ti, 0, 0);
    node->GetChildStructs()->push_back(inner);
    bank->GetChildStructs()->push_back(node);
  }
  ASSERT_TRUE(bank->Associate(nullptr));
  GT::CTextOutString names;
  // Each depth adds four spaces, starting with four at the root.
  bank->DumpName(names);
  EXPECT_EQ(static_cast<std::string>(names),
            "    b\n        b.x[0]\n            b.x[0].in\n        b.x[1]\n            :\n");
}

TEST_F(TreeTest, NumbersIndicesAndTexts) {
  MakeTree();
  ASSERT_TRUE(AddValue("int1x7", {{"name", "n"}, {"range", "10,127"}}));
  ASSERT_TRUE(AddValue("stringNx7", {{"name", "s"}, {"size", "04"}, {"default", "AB"}}));
  ASSERT_TRUE(AddValue("stringNx4", {{"name", "w"}, {"size", "03"}}));
  ASSERT_TRUE(m_root->Associate(nullptr));
  m_root->ResetToDefaults();
  CQelValue& n = Value(0);
  CQelValue& s = Value(1);
  CQelValue& w = Value(2);
  EXPECT_EQ(s.GetText(), "AB  ");
  // Clamped setters pin the value to the range. Plain SetNumber keeps only the low seven bits, so
  // 200 becomes 72, and it ignores the range.
  n.SetNumberClamped(200);
  EXPECT_EQ(n.GetNumber(), 127);
  n.SetNumber(200);
  EXPECT_EQ(n.GetNumber(), 72);
  // Indices count from the minimum, so index 3 is 13, and the count is 127 - 10 + 1 = 118.
  n.SetIndex(3);
  EXPECT_EQ(n.GetNumber(), 13);
  EXPECT_EQ(n.GetIndex(), 3);
  n.SetIndexClamped(-50);
  EXPECT_EQ(n.GetNumber(), 10);
  EXPECT_EQ(n.GetDefinition()->GetIndexCount(), 118);
  // Texts are cut or space-padded to the value's four characters, and a tab becomes a space.
  s.SetText("a\tbcdef");
  EXPECT_EQ(s.GetText(), "a bc");
  s.SetText("a\t");
  EXPECT_EQ(s.GetText(), "a   ");
  // Raw texts never reach past the value's bytes.
  s.SetTextRaw("0123456789");
  EXPECT_EQ(s.GetText(), "0123");
  w.SetTextRaw("xyz");
  EXPECT_EQ(w.GetText(), "x");
  EXPECT_EQ(Data()[7], 0);  // w holds one character in its first two bytes
  // The string value reports kind class 1 and the integer value 0.
  EXPECT_EQ(w.GetKindClass(), 1);
  EXPECT_EQ(n.GetKindClass(), 0);
}

TEST_F(TreeTest, RepairAndTextRows) {
  MakeTree();
  ASSERT_TRUE(AddValue("int1x7", {{"name", "n"}, {"range", "0,100"}, {"default", "7"}}));
  ASSERT_TRUE(AddValue("stringNx7",
                       {{"name", "s"}, {"size", "02"}, {"range", "65,90"}, {"default", "AB"}}));
  ASSERT_TRUE(m_root->Associate(nullptr));
  struct Case {
    int32_t number;
    const char* text;
    bool useDefault;
    const char* report;
    int32_t after;
    const char* afterText;
  };
  // A number above the maximum is pulled to the maximum, or to the default when useDefault is set.
  // Both characters of a\x7F lie above 90 and become Z, the range maximum. Each change is reported
  // as path, old > new.
  const Case cases[] = {
      {50, "CD", false, "", 50, "CD"},
      {127, "CD", false, "sys.common.n, 127 > 100\n", 100, "CD"},
      {127, "CD", true, "sys.common.n, 127 > 7\n", 7, "CD"},
      {20, "a\x7F", false, "sys.common.s, a\x7F > ZZ\n", 20, "ZZ"},
      {20, "a!", true, "sys.common.s, a! > AB\n", 20, "AB"},
  };
  for (const auto& c : cases) {
    Value(0).SetNumber(c.number);
    Value(1).SetTextRaw(c.text);
    GT::CTextOutString report;
    m_root->RepairValues(c.useDefault, report);
    EXPECT_EQ(static_cast<std::string>(report), c.report);
    EXPECT_EQ(Value(0).GetNumber(), c.after);
    EXPECT_EQ(Value(1).GetText(), c.afterText);
  }
  std::ostringstream names, row;
  // true writes the value names and false the current values, each followed by a tab.
  m_root->WriteText(names, true);
  m_root->WriteText(row, false);
  EXPECT_EQ(names.str(), "n\ts\t");
  EXPECT_EQ(row.str(), "20\tAB\t");
  // The last field may end with the stream.
  std::istringstream in("0x10\tXYZ");
  // 0x10 is read as hex 16, and XYZ is cut to the two characters s holds.
  m_root->ReadText(in, false);
  EXPECT_EQ(Value(0).GetNumber(), 16);
  EXPECT_EQ(Value(1).GetText(), "XY");
  std::istringstream skipped("1\tQQ\n");
  // With true the row is not applied to the values, so n keeps 16.
  m_root->ReadText(skipped, true);
  EXPECT_EQ(Value(0).GetNumber(), 16);
}

TEST_F(TreeTest, SendToMidi) {
  // The root sits at 0x100, with a leaf at 0x10 inside it holding the one-byte values a and b.
  MakeTree(0x100, "01 00", "10", "02");
  ASSERT_TRUE(AddValue("int1x7", {{"name", "a"}, {"default", "1"}}));
  ASSERT_TRUE(AddValue("int1x7", {{"name", "b"}, {"default", "2"}}));
  ASSERT_TRUE(m_root->Associate(nullptr));
  m_root->ResetToDefaults();
  EXPECT_FALSE(m_leaf->SendToMidi());
  EXPECT_FALSE(Value(1).SendToMidi());
  EXPECT_TRUE(m_root->SendToMidi());
  CRecordingOutput output;
  // The output is set on the root only. Sends then carry absolute addresses: the whole leaf at
  // 0x100 + 0x10 = 0x110, and b alone at 0x111.
  m_root->m_midiOutput = &output;
  EXPECT_TRUE(m_root->SendToMidi());
  EXPECT_TRUE(Value(1).SendToMidi());
  ASSERT_EQ(output.m_sent.size(), 2u);
  EXPECT_EQ(output.m_sent[0], (std::pair<int32_t, Bytes>{0x110, {1, 2}}));
  EXPECT_EQ(output.m_sent[1], (std::pair<int32_t, Bytes>{0x111, {2}}));
  std::ostringstream data;
  // WriteData writes the leaf's raw bytes with nothing added around them.
  EXPECT_TRUE(m_root->WriteData(data));
  EXPECT_EQ(data.str(), std::string("\x01\x02", 2));
}
