// The developer dumps of the instances' trees on the product's script.
#include <gtest/gtest.h>

#include "edit_fixture.h"
#include "qel/model/buffer_manager.h"

namespace {

// One entry per newline-ended line; a final newline adds no empty entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Counts the dump lines a struct makes: one for itself, one per value, and those of every child,
// recursively.
size_t CountTree(const CQelStruct* s) {
  size_t count = 1;
  if (const auto* children = s->GetChildStructs())
    for (const CQelStruct* child : *children) count += CountTree(child);
  if (const auto* values = s->GetValues()) count += values->size();
  return count;
}

}  // namespace

class BufferDumpTest : public EditTest {};

TEST_F(BufferDumpTest, DumpsEveryInstanceIndented) {
  ASSERT_TRUE(CQelSystem::GetInstance().ReadScriptFile(VELTRA_DATA_DIR "/Script/Script.xml"))
      << TakeMonitor();
  CQelBufferObject* first = Open();
  CQelBufferObject* second = Open();
  ASSERT_TRUE(first && second) << TakeMonitor();
  ASSERT_FALSE(first->GetRootStructs().empty());
  ASSERT_FALSE(first->GetMidiStructs().empty());

  GT::CTextOutString dump;
  m_buffers.Dump(dump);
  const std::vector<std::string> lines = Lines(dump);
  // The 1 is the object's own "buffer object" line.
  size_t perObject = 1;
  for (const CQelRootStruct* root : first->GetRootStructs()) perObject += CountTree(root);
  for (const CQelRootStruct* root : first->GetMidiStructs()) perObject += CountTree(root);
  // The manager's heading line plus two instances' worth of lines.
  ASSERT_EQ(lines.size(), 1 + 2 * perObject);
  EXPECT_EQ(lines[0], "buffer manager");
  EXPECT_EQ(lines[1], "    buffer object");
  EXPECT_EQ(lines[1 + perObject], "    buffer object");
  // The first root's own line, then its first child one level deeper.
  GT::CTextOutString rootLine;
  // The base Dump is called non-virtually, so it gives the root's own line without its subtree.
  // The substr drops that line's newline.
  static_cast<const CQelBuffer*>(first->GetRootStructs().front())->CQelBuffer::Dump(rootLine);
  EXPECT_EQ(lines[2], "        " + rootLine.substr(0, rootLine.size() - 1));
  // Each tree level indents four more spaces: manager 0, object 4, root 8, first child 12.
  EXPECT_EQ(lines[3].find_first_not_of(' '), 12u) << lines[3];
  // The MIDI struct closes each object's dump.
  const std::string midiName = first->GetMidiStructs().front()->GetName();
  bool midiSeen = false;
  for (const std::string& line : lines)
    midiSeen = midiSeen || line.find("        " + midiName + ", begin=") == 0;
  EXPECT_TRUE(midiSeen);

  // Names: the root struct trees of both instances, MIDI structs left out.
  GT::CTextOutString names;
  m_buffers.DumpNames(names);
  GT::CTextOutString expected;
  // The expected names are built from both instances' root structs in order, leaving the MIDI
  // structs out.
  for (CQelBufferObject* b : {first, second})
    for (const CQelRootStruct* root : b->GetRootStructs()) root->DumpName(expected);
  EXPECT_EQ(static_cast<const std::string&>(names), static_cast<const std::string&>(expected));
  EXPECT_EQ(names.find("\n" + midiName + "."), std::string::npos);
  EXPECT_NE(names.find("fm.usrX.LFO.LFO RATE\n"), std::string::npos);
}
