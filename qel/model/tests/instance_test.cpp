/*
 * Tests building buffer-object trees from the fixture script and tearing them down again. It
 * checks the names, absolute address ranges and defaults of a built tree; that instances share
 * struct and value definitions but own their numbers; and that malformed struct definitions fail
 * Open with their message. Other tests check the order in which the system creates and undoes its
 * MIDI and view managers, what remains after a failed resource build, and that a buffer accessor
 * finds by name and is deleted with its buffer object. Open and Close come from the fixture and
 * create and destroy one instance each.
 */
#include <gtest/gtest.h>

#include "edit_fixture.h"
#include "qel/model/buffer_manager.h"

namespace {

// Collects root struct names in tree order.
std::vector<std::string> RootNames(const CQelBufferObject* b) {
  std::vector<std::string> names;
  for (const CQelRootStruct* r : b->GetRootStructs()) names.push_back(r->GetName());
  return names;
}

}  // namespace

TEST_F(EditTest, TreeFromScriptHasNamesAddressesAndDefaults) {
  ASSERT_TRUE(ReadScript()) << TakeMonitor();
  CQelBufferObject* b = Open();
  ASSERT_NE(b, nullptr) << TakeMonitor();

  // Root arrays: one element per address tag, the empty address following its predecessor.
  EXPECT_EQ(RootNames(b), (std::vector<std::string>{"sys", "bank[0]", "bank[1]", "bank[2]"}));
  // The addresses trace the rules: bank[1] ends at 0x1010, which is where bank[2] begins because
  // its address is empty, and sys ends at 0xF3, the end of its last child sys.tone[7].
  const struct {
    const char* name;
    int32_t begin, end;
    // clang-format off
  } kStructs[] = {
      {"sys", 0, 0xF3},  // no size: the largest end of its children
      {"sys.common", 0, 0x0B},   // first child without an address starts at 0
      {"sys.tone[0]", 0x80, 0x83},
      {"sys.tone[7]", 0xF0, 0xF3},
      {"bank[0]", 0x800, 0x810},
      {"bank[1]", 0x1000, 0x1010},
      {"bank[2]", 0x1010, 0x1020},
      {"bank[2].slot", 0x1010, 0x1011},
      {"midi", 0x7F << 21, (0x7F << 21) + 0x80},
  };
  // clang-format on
  for (const auto& c : kStructs) {
    CQelStruct* s = Struct(b, c.name);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->GetAbsoluteRange(), CQelAddressRange(c.begin, c.end)) << c.name;
  }
  EXPECT_EQ(b->GetMidiStructs().size(), 1u);

  const struct {
    const char* name;
    int32_t number;
    int32_t begin;
    // clang-format off
  } kValues[] = {
      {"sys.common.sel", 3, 0},          {"sys.common.other", 1, 1},
      {"sys.common.mix[0]", 64, 8},      {"sys.common.mix[1]", 64, 0x0A},
      {"sys.tone[5].level", 100, 0xD0},  {"sys.tone[5].cutoff", 8192, 0xD1},
      {"bank[1].slot.v", 5, 0x1000},
  };
  // clang-format on
  for (const auto& c : kValues) {
    CQelValue* v = Value(b, c.name);
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_EQ(v->GetNumber(), c.number) << c.name;
    EXPECT_EQ(v->GetAbsoluteRange().begin.Get(), c.begin) << c.name;
  }
  EXPECT_EQ(Value(b, "sys.common.title")->GetText(), "Init");
  // Only the indexed elements of an array exist as values, so its bare name finds nothing.
  EXPECT_EQ(Value(b, "sys.common.mix"), nullptr);
  // A fresh tree is unmodified and nothing is waiting to be flushed.
  EXPECT_FALSE(b->GetRootStructs()[0]->m_modified);
  // An empty changed list means no edits are waiting to reach the views.
  EXPECT_TRUE(b->GetChangedList().empty());
}

TEST_F(EditTest, InstancesShareDefinitionsButNotBytes) {
  ASSERT_TRUE(ReadScript());
  CQelBufferObject* a = Open();
  // The counts are taken after the first Open, so the second Open must reuse the existing
  // definitions instead of adding any.
  const size_t structDefinitions = m_buffers.GetStructDefinitionCount();
  const size_t valueDefinitions = m_buffers.GetValueDefinitionCount();
  CQelBufferObject* b = Open();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(m_buffers.GetStructDefinitionCount(), structDefinitions);
  EXPECT_EQ(m_buffers.GetValueDefinitionCount(), valueDefinitions);
  EXPECT_EQ(Value(a, "sys.tone[2].level")->GetDefinition(),
            Value(b, "sys.tone[2].level")->GetDefinition());
  a->SetValueNumber(Value(a, "sys.tone[2].level"), 7, true);
  // Setting 7 in a leaves b at its default of 100, so the two instances do not share bytes.
  EXPECT_EQ(Value(b, "sys.tone[2].level")->GetNumber(), 100);
  // A value's owner is the object the fixture opened, here the first one.
  EXPECT_EQ(Value(a, "sys.tone[2].level")->GetOwner(), m_objects[0]);
  EXPECT_EQ(m_buffers.GetBufferObjectCount(), 2u);

  // Destroying one instance and creating another builds a fresh tree from the same definitions.
  Close(a);
  // Built after Close(a), this instance still starts from defaults and adds no struct definitions.
  CQelBufferObject* c = Open();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Value(c, "sys.tone[2].level")->GetNumber(), 100);
  EXPECT_EQ(m_buffers.GetStructDefinitionCount(), structDefinitions);
}

// Each case is appended after kCommon's valid leaf type. Reading succeeds because these faults are
// found only when Open builds a tree; that failure logs its own message followed by the generic
// buffer-manager message.
TEST_F(EditTest, BadStructDefinitionsFailWithTheirMessage) {
  const char* kCommon =
      "<structType><type>leaf</type><name>leaf</name>"
      "<value><type>int1x7</type><name>v</name></value></structType>";
  const struct {
    const char* script;
    const char* message;
    // clang-format off
  } kCases[] = {
      {"<struct><type>nothing</type></struct>", "Unable to find struct type definition. : nothing\n"},
      {"<structType><type>r</type><name>$missing</name></structType><struct><type>r</type></struct>",
       "Unable to resolve macros. : r\n"},
      {"<structType><type>r</type><name>r</name><struct><type>gone</type></struct></structType>"
       "<struct><type>r</type></struct>",
       "Unable to find child struct type definition : gone\n"},
      {"<structType><type>r</type><name>r</name><value><type>int1x7</type><name>v</name></value>"
       "</structType><struct><type>r</type></struct>",
       "Root struct or node struct can not have child values. : r\n"},
      {"<structType><type>both</type><name>both</name><struct><type>leaf</type></struct>"
       "<value><type>int1x7</type><name>w</name></value></structType>"
       "<structType><type>r</type><name>r</name><struct><type>both</type></struct></structType>"
       "<struct><type>r</type></struct>",
       "Struct type can not have both structs and values. : both\n"},
      {"<structType><type>r</type><name>r</name><colour>red</colour></structType>"
       "<struct><type>r</type></struct>",
       "Struct type contains unknown tags. : r : colour, \n"},
      {"<structType><type>r</type><name>r</name><struct><type>leaf</type></struct></structType>"
       "<struct><type>r</type></struct><midiStruct><name>m</name><port>1</port></midiStruct>",
       "MIDI contains unknown tags. : m : port, \n"},
      // An array needs a name and an address tag to receive the elements' names and addresses.
      {"<structType><type>r</type><struct><type>leaf</type></struct></structType>"
       "<struct><type>r</type><address>00</address><address>10</address></struct>",
       "Array needs name and address tags. : r\n"},
  };
  // clang-format on
  for (const auto& c : kCases) {
    CQelSystem::GetInstance().ClearDefinitions();
    ASSERT_TRUE(ReadScriptText(std::string("<script>") + kCommon + c.script + "</script>"))
        << c.script;
    // Drops the reading messages so only Open's messages are compared.
    TakeMonitor();
    EXPECT_EQ(Open(), nullptr) << c.script;
    const std::string monitorText = TakeMonitor();
    EXPECT_NE(monitorText.find(c.message), std::string::npos) << c.script << "\n" << monitorText;
    EXPECT_NE(monitorText.find("Unable to create buffer manager.\n"), std::string::npos);
    // The first instance's failure forgets the definitions, as no tree uses them.
    EXPECT_TRUE(m_buffers.m_structTypes.empty()) << c.script;
    // A failed Open leaves no buffer object behind.
    EXPECT_EQ(m_buffers.GetBufferObjectCount(), 0u);
  }
}

TEST_F(EditTest, FailedBuildKeepsOtherInstancesAlive) {
  ASSERT_TRUE(ReadScript());
  CQelBufferObject* live = Open();
  ASSERT_NE(live, nullptr);
  // A definition that can no longer be built: the failure must not touch the live tree.
  m_buffers.m_rootStructs.push_back(CQelElementDefinition{"nothing", {}});
  // Building fails on the unknown type, but the live tree, its instance count and the shared
  // definitions stay in place.
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(m_buffers.GetBufferObjectCount(), 1u);
  EXPECT_FALSE(m_buffers.m_structTypes.empty());
  live->SetValueNumber(Value(live, "sys.common.sel"), 6, true);
  EXPECT_EQ(Value(live, "sys.common.sel")->GetNumber(), 6);
}

namespace {

// Records the size of each changed list it receives and always accepts it.
struct CFakeViews : IQelViewObject {
  bool OnBuffersChanged(const std::vector<CQelBuffer*>& changed) override {
    m_seen.push_back(changed.size());
    return true;
  }
  std::vector<size_t> m_seen;
};

// Records the system's calls to the MIDI and view managers; either may be told to fail.
struct CFakeBuilders : IQelMidiObjectBuilder, IQelViewObjectBuilder {
  // midiObject is set only on success, so a failed creation leaves it unset.
  bool CreatePorts(CQelSystemObject& o) override {
    m_calls += "ports+";
    if (m_failPorts) return false;
    o.midiObject = &m_midi;
    return true;
  }
  void DestroyPorts(CQelSystemObject& o) override {
    m_calls += "ports-";
    o.midiObject = nullptr;
  }
  bool CreateRootPanels(CQelSystemObject& o) override {
    m_calls += "panels+";
    if (m_failPanels) return false;
    o.viewObject = &m_views;
    return true;
  }
  void RemoveViewObject(CQelSystemObject& o) override {
    m_calls += "panels-";
    o.viewObject = nullptr;
  }
  std::string m_calls;
  bool m_failPorts = false, m_failPanels = false;
  IQelMidiObject m_midi;
  CFakeViews m_views;
};

}  // namespace

// On success, ports are created before panels. If ports fail, panels are never tried; if panels
// fail, the ports are destroyed again. DestroyObject reverses the order, panels first, then ports.
TEST_F(EditTest, SystemObjectBuildsAndUndoesInOrder) {
  ASSERT_TRUE(ReadScript());
  CFakeBuilders builders;
  CQelSystem& system = CQelSystem::GetInstance();
  system.SetMidiObjectBuilder(&builders);
  system.SetViewObjectBuilder(&builders);
  const struct {
    bool failPorts, failPanels;
    const char* calls;
    const char* message;
  } kCases[] = {
      {false, false, "ports+panels+", ""},
      {true, false, "ports+", "Unable to create MIDI manager.\n"},
      {false, true, "ports+panels+ports-", "Unable to create view manager.\n"},
  };
  for (const auto& c : kCases) {
    builders.m_calls.clear();
    builders.m_failPorts = c.failPorts;
    builders.m_failPanels = c.failPanels;
    CQelSystemObject* o = system.CreateObject();
    EXPECT_EQ(builders.m_calls, c.calls);
    EXPECT_EQ(TakeMonitor(), c.message);
    if (o) {
      EXPECT_EQ(o->viewObject, &builders.m_views);
      builders.m_calls.clear();
      system.DestroyObject(o);
      EXPECT_EQ(builders.m_calls, "panels-ports-");
    }
    EXPECT_EQ(o == nullptr, c.failPorts || c.failPanels);
    // The buffer object is released both on destruction and on each failure path.
    EXPECT_EQ(m_buffers.GetBufferObjectCount(), 0u);
  }
  // Unregisters the local builders before they go out of scope.
  system.SetMidiObjectBuilder(nullptr);
  system.SetViewObjectBuilder(nullptr);
}

namespace {

struct CFailingResources : CTestResources {
  bool BuildResources() override { return false; }
};

}  // namespace

TEST_F(EditTest, FailedResourceBuildForgetsEveryDefinition) {
  CFailingResources failing;
  CQelSystem::GetInstance().SetResourceManager(&failing);
  ASSERT_TRUE(ReadScript());
  // After the resource build fails, the definitions are forgotten: Open still returns a buffer
  // object, but it has no root or MIDI structs.
  EXPECT_FALSE(CQelSystem::GetInstance().CreateResources());
  EXPECT_EQ(TakeMonitor(), "Unable to create resource manager.\n");
  CQelBufferObject* b = Open();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->GetRootStructs().empty());
  EXPECT_TRUE(b->GetMidiStructs().empty());
  // Restores the fixture's resource manager for later tests.
  CQelSystem::GetInstance().SetResourceManager(&m_resources);
}

namespace {

// On SetBufferObject it looks up one value name, one missing name and one struct name into indexed
// slots; a name that is not found leaves its slot null. The destructor sets the flag so the test
// can see the deletion.
struct CNamedAccessor : CQelBufferAccessor {
  explicit CNamedAccessor(bool* deleted) : m_deleted(deleted) {}
  ~CNamedAccessor() override { *m_deleted = true; }
  void SetBufferObject(CQelBufferObject* b) override {
    CQelBufferAccessor::SetBufferObject(b);
    FindValue("sys.common.sel", values, 0);
    FindValue("sys.nothing", values, 1);
    FindStruct("bank[1]", structs, 0);
  }
  bool* m_deleted;
  CQelValue* values[2] = {};
  CQelStruct* structs[1] = {};
};

}  // namespace

TEST_F(EditTest, AccessorFindsByNameAndIsDeletedWithTheBufferObject) {
  ASSERT_TRUE(ReadScript());
  CQelBufferObject* b = Open();
  bool deleted = false;
  auto* accessor = new CNamedAccessor(&deleted);
  // Before SetBufferObject the accessor has no tree, so it has no first root.
  EXPECT_EQ(accessor->GetFirstRootStruct(), nullptr);
  accessor->SetBufferObject(b);
  b->SetBufferAccessor(accessor);
  EXPECT_EQ(b->GetBufferAccessor(), accessor);
  EXPECT_EQ(accessor->GetFirstRootStruct(), b->GetRootStructs()[0]);
  EXPECT_EQ(accessor->values[0], Value(b, "sys.common.sel"));
  EXPECT_EQ(accessor->values[1], nullptr);
  EXPECT_EQ(accessor->structs[0], Struct(b, "bank[1]"));
  // After SetBufferAccessor the buffer object deletes the accessor when it is closed, so the test
  // never deletes it itself.
  Close(b);
  EXPECT_TRUE(deleted);
}
