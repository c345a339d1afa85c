/*
 * Tests script loading through the CQelSystem singleton and the definition types it fills.
 * CQelElementDefinition::Read keeps the last type and every other child as a name/text pair, in
 * order. ExpandMacros substitutes $-arguments in those texts. CQelTypeDefinition::Read sorts a
 * type's children into struct/panel, value/control and its own list. The ModelTest fixture exposes
 * the lists the loader fills and the messages it writes, which each case reads with TakeMonitor.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "model_fixture.h"
#include "qel/model/element_definition.h"

namespace {

bool Read(const std::string& script) {
  std::istringstream in(script);
  // ReadScript reports success or failure only; the reasons go to the monitor.
  return CQelSystem::GetInstance().ReadScript(in);
}

}  // namespace

TEST(ElementDefinition, ReadsTypeAndPairsInOrder) {
  CQelElementDefinition d;
  // The -mac child is dropped and the -win one loses its suffix, so three address pairs remain in
  // order. The nested x keeps its inner markup as its text.
  EXPECT_TRUE(
      d.Read("<type>a</type><address>1</address><type>b</type>"
             "<address-win>2</address-win><address-mac>x</address-mac><address>3</address>"
             "<x><y>1</y></x>"));
  EXPECT_EQ(d.type, "b");
  const QelTagTextList expected = {
      {"address", "1"}, {"address", "2"}, {"address", "3"}, {"x", "<y>1</y>"}};
  EXPECT_EQ(d.children, expected);
  // out is preset so the check shows that Write replaces it, one element per line with the type
  // first.
  std::string out = "old";
  EXPECT_TRUE(d.Write(out));
  EXPECT_EQ(out,
            "<type>b</type>\n<address>1</address>\n<address>2</address>\n<address>3</"
            "address>\n<x><y>1</y></x>\n");
  // A definition with no type and no children writes nothing and leaves out as it was.
  CQelElementDefinition empty;
  out = "old";
  EXPECT_TRUE(empty.Write(out));
  EXPECT_EQ(out, "old");
}

TEST(ElementDefinition, ChildCutOffByTheEndFails) {
  CQelElementDefinition d;
  std::string failure;
  // The last argument is the line number of the text's first line: <address> sits on the second
  // line, so 7 becomes 8.
  EXPECT_FALSE(d.Read("<name>x</name>\n<address>00", &failure, 7));
  EXPECT_EQ(failure, "element <address> from line 8 is not closed");
}

TEST(ElementDefinition, ExpandMacros) {
  const QelTagTextList arguments = {{"name", "osc1"}, {"a", "A"}, {"ab", "AB"}, {"n", "$name"}};
  struct Case {
    const char* text;
    bool ok;
    const char* expanded;
  };
  // A name that is not among the arguments, or a lone $, makes the call return false and leaves
  // that text unchanged.
  const Case cases[] = {
      {"$name.level", true, "osc1.level"},
      {"$x", false, "$x"},
      {"$name$x", true, "osc1$x"},
      {"$ab", true, "Ab"},  // the first argument that fits wins, not the longest
      {"$n", true, "$name"},  // inserted text is not searched again
      {"plain", true, "plain"},
      {"$", false, "$"},
      {"$a$a", true, "AA"},
  };
  for (const auto& c : cases) {
    QelTagTextList texts = {{"t", c.text}};
    EXPECT_EQ(CQelElementDefinition::ExpandMacros(arguments, texts), c.ok) << c.text;
    EXPECT_EQ(texts[0].second, c.expanded) << c.text;
  }
  // A failing entry stops the expansion; entries before it stay expanded.
  QelTagTextList texts = {{"a", "$name"}, {"b", "$zz"}, {"c", "$name"}};
  EXPECT_FALSE(CQelElementDefinition::ExpandMacros(arguments, texts));
  EXPECT_EQ(texts, (QelTagTextList{{"a", "osc1"}, {"b", "$zz"}, {"c", "$name"}}));
}

TEST_F(ModelTest, TypeDefinitionSplitsChildren) {
  CQelTypeDefinition t;
  // Struct and panel children go to structsOrPanels, value and control children go to
  // valuesOrControls, and all other tags stay on the type's own element.
  EXPECT_TRUE(
      CQelTypeDefinition::Read("<type>tone</type><struct><type>s</type></struct>"
                               "<value><name>v</name></value><name>n</name>"
                               "<control><type>c</type></control><panel><type>p</type></panel>",
                               t));
  EXPECT_EQ(t.GetName(), "tone");
  ASSERT_EQ(t.structsOrPanels.size(), 2u);
  EXPECT_EQ(t.structsOrPanels[1].type, "p");
  ASSERT_EQ(t.valuesOrControls.size(), 2u);
  EXPECT_EQ(t.valuesOrControls[0].children, (QelTagTextList{{"name", "v"}}));
  EXPECT_EQ(t.element.children, (QelTagTextList{{"name", "n"}}));
  std::vector<CQelTypeDefinition> list(2);
  list[0].element.type = "a";
  list[1].element.type = "tone";
  // Find compares element.type exactly, so a different letter case finds nothing.
  EXPECT_EQ(CQelTypeDefinition::Find(list, "tone"), &list[1]);
  EXPECT_EQ(CQelTypeDefinition::Find(list, "Tone"), nullptr);
}

TEST_F(ModelTest, ReadScriptOutcomes) {
  struct Case {
    const char* script;
    bool ok;
    const char* monitor;
  };
  // clang-format off
  const Case cases[] = {
      {"<script></script>", true, ""},
      {"", true, ""},
      {"<struct><type>t</type></struct><foo>x</foo><struct/>", false, "Unknown tag. : foo\n"},
      {"<panel-mac><type>p</type></panel-mac>", true, ""},
      {"<struct><name>x</name>", false,
       "Unexpected end of script: element <struct> from line 1 is not closed.\n"
       "Unable to read root struct .\n"},
      {"<script>\n<struct><type>t</type>\n<name>x</struct>", false,
       "Unexpected end of script: element <name> from line 3 is not closed.\n"
       "Unable to read root struct t.\n"},
      {"<structType><type>t</type><value><name>v</value></structType>", false,
       "Unable to read value/control t.\n"
       "Unexpected end of script: element <name> from line 1 is not closed.\n"
       "Unable to read structType t.\n"},
      {"<panelType><type>p</type><panel><x></panel></panelType>", false,
       "Unable to read struct/panel p.\n"
       "Unexpected end of script: element <x> from line 1 is not closed.\n"
       "Unable to read panelType p.\n"},
      {"<bitmap>\n<name>b</name>\n</bitmap>\n<a-mac>", false,
       "Unexpected end of script: element <a-mac> from line 4 is not closed.\n"},
      {"<midiIn></midiIn><struct", false,
       "Unexpected end of script: tag <struct> from line 1 is not closed.\nUnknown tag. : struct\n"},
      {"<struct>1</struct>\n<!-- cut", false,
       "Unexpected end of script: comment <!-- cut> from line 2 is not closed.\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Reading appends to the lists, so each case starts from empty ones to keep earlier cases from
    // changing its outcome.
    CQelSystem::GetInstance().ClearDefinitions();
    // Nested failures report the innermost message first, then one line per enclosing element, as
    // the structType and panelType cases show. After an unknown top-level tag the read stops, so
    // the trailing <struct/> adds nothing.
    EXPECT_EQ(Read(c.script), c.ok) << c.script;
    EXPECT_EQ(TakeMonitor(), c.monitor) << c.script;
  }
}

TEST_F(ModelTest, DefinitionsBeforeAFailureRemain) {
  // A failure does not undo earlier work: the struct and midiOut read before the unknown <foo>
  // stay in their lists.
  EXPECT_FALSE(Read("<struct><type>a</type></struct><midiOut><name>o</name></midiOut><foo>"));
  ASSERT_EQ(m_buffers.m_rootStructs.size(), 1u);
  EXPECT_EQ(m_keeper.midiOuts.size(), 1u);
  // Reading again without clearing appends a second time.
  EXPECT_TRUE(Read("<struct><type>b</type></struct>"));
  EXPECT_EQ(m_buffers.m_rootStructs.size(), 2u);
  EXPECT_EQ(m_buffers.m_rootStructs[1].type, "b");
}

TEST_F(ModelTest, FixtureReadsIntoEveryList) {
  // The counts below fix how many elements of each kind the loader keeps from every_kind.xml; the
  // monitor must stay empty.
  ASSERT_TRUE(CQelSystem::GetInstance().ReadScriptFile(VELTRA_TEST_DATA_DIR "/every_kind.xml"))
      << TakeMonitor();
  EXPECT_EQ(TakeMonitor(), "");
  ASSERT_EQ(m_buffers.m_structTypes.size(), 2u);
  EXPECT_EQ(m_buffers.m_structTypes[0].GetName(), "tone");
  EXPECT_EQ(m_buffers.m_structTypes[0].valuesOrControls.size(), 17u);
  EXPECT_EQ(m_buffers.m_structTypes[1].structsOrPanels.size(), 2u);
  EXPECT_EQ(m_buffers.m_rootStructs.size(), 1u);
  EXPECT_EQ(m_buffers.m_midiStructs.size(), 1u);
  EXPECT_EQ(m_keeper.midiIns.size(), 1u);
  EXPECT_EQ(m_keeper.midiOuts.size(), 1u);
  ASSERT_EQ(m_keeper.panelTypes.size(), 1u);
  EXPECT_EQ(m_keeper.panelTypes[0].valuesOrControls.size(), 1u);
  EXPECT_EQ(m_keeper.panels.size(), 1u);
  EXPECT_EQ(m_resources.bitmaps.size(), 1u);
  EXPECT_EQ(m_resources.textWriters.size(), 1u);
  EXPECT_EQ(m_resources.stringTables.size(), 1u);
  EXPECT_EQ(m_resources.numberTables.size(), 2u);
  EXPECT_EQ(m_resources.m_tables.size(), 2u);

  EXPECT_FALSE(
      CQelSystem::GetInstance().ReadScriptFile(VELTRA_TEST_DATA_DIR "/no_such_script.xml"));
  // ClearDefinitions empties the buffers, the keeper and the resources alike.
  CQelSystem::GetInstance().ClearDefinitions();
  EXPECT_TRUE(m_buffers.m_structTypes.empty());
  EXPECT_TRUE(m_keeper.panels.empty());
  EXPECT_TRUE(m_resources.m_tables.empty());
}
