// Seeded random mutations of a valid script through the tokenizer, the reader and the value and
// struct readers. Bounded by the number of cases, so every machine runs the same inputs; a crash
// or a sanitizer report is the failure.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "model_fixture.h"
#include "qel/model/script_reader.h"
#include "qel/model/struct.h"

namespace {

// Reads the fixture in binary so its bytes reach the mutator unchanged; an unreadable file yields
// an empty string, which the ASSERT_FALSE in the test catches.
std::string LoadFixture() {
  std::ifstream file(VELTRA_TEST_DATA_DIR "/every_kind.xml", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Applies seeded random edits to a script; the same seed always gives the same sequence of mutated
// texts.
class CMutator {
 public:
  explicit CMutator(uint32_t seed) : m_random(seed) {}

  std::string Mutate(std::string text) {
    // Next(4) is 0 to 3, so each call makes 1 to 4 edits.
    const int steps = 1 + static_cast<int>(Next(4));
    for (int i = 0; i < steps; ++i) {
      // The position lies in [0, size), or is 0 for an empty text; case 0 also checks for empty,
      // since there is then no character to overwrite.
      const size_t at = text.empty() ? 0 : Next(static_cast<uint32_t>(text.size()));
      switch (Next(6)) {
        case 0:
          if (!text.empty()) text[at] = Pick();
          break;
        case 1: text.insert(at, 1, Pick()); break;
        // std::string::erase clamps the count to the characters left, so erasing 15 near the end
        // just truncates.
        case 2: text.erase(at, Next(16)); break;
        case 3:
          // The start can equal the size, which gives an empty copy; substr clamps the length, so
          // this inserts up to 63 characters of the text into itself.
          text.insert(at, text.substr(Next(static_cast<uint32_t>(text.size() + 1)), Next(64)));
          break;
        case 4: text.resize(at); break;
        case 5: text.insert(at, kFragments[Next(std::size(kFragments))]); break;
      }
    }
    return text;
  }

 private:
  // clang-format off
  static constexpr const char* kFragments[] = {
      "<", ">", "</", "<!--", "-->", "-win", "-mac", "$", "$name", "<value>", "</value>",
      "<struct>", "</struct>", "<size>7F 7F 7F 7F 7F</size>", "<address>07 7F 7F 7F 7F</address>",
      "<range>9S,-9S</range>", "<default>99999999999</default>", "<type>stringNx4</type>",
      "<numberTableRef>groups</numberTableRef>", "<table>|,|</table>", "\0", "\n",
  };
  // clang-format on
  uint32_t Next(uint32_t bound) { return bound ? static_cast<uint32_t>(m_random() % bound) : 0; }
  // The size minus one leaves the terminating null out of the choices.
  char Pick() {
    static const char kChars[] = "<>/-!$S?x0179Fa ,|\n\t\\&;";
    return kChars[Next(sizeof kChars - 1)];
  }
  // std::mt19937 yields the same sequence for a given seed on every standard library, which keeps
  // the runs identical across machines.
  std::mt19937 m_random;
};

// Instantiates every struct type's values into one leaf the way the builders do, then binds
// and exercises it.
void Exercise(CQelBufferManager& buffers) {
  // For each struct type, a root is built from the type's tags, with macros expanded against the
  // first root struct's children, and one leaf is read. Each value definition is applied in turn,
  // and the leaf is then bound, reset and edited.
  for (const CQelTypeDefinition& type : buffers.m_structTypes) {
    const QelTagTextList arguments =
        buffers.m_rootStructs.empty() ? QelTagTextList{} : buffers.m_rootStructs.front().children;
    CQelRootStruct root;
    QelTagTextList rootTags = {{"name", "r"}};
    for (const auto& pair : type.element.children) rootTags.push_back(pair);
    CQelElementDefinition::ExpandMacros(arguments, rootTags);
    if (!buffers.ReadStruct(root, rootTags, 0, 1 << 12)) continue;
    auto* leaf = new CQelLeafStruct;
    root.GetChildStructs()->push_back(leaf);
    QelTagTextList leafTags = {{"name", "l"}};
    if (!buffers.ReadStruct(*leaf, leafTags, 0, 256)) continue;
    int32_t address = 0;
    for (const CQelElementDefinition& d : type.valuesOrControls) {
      CQelElementDefinition element = d;
      if (!CQelElementDefinition::ExpandMacros(arguments, element.children)) continue;
      leaf->GetValues()->emplace_back();
      // A value whose tags fail is removed again, so the leaf holds only fully applied values.
      if (!buffers.ApplyValueTags(element, leaf->GetValues()->back(), address)) {
        leaf->GetValues()->pop_back();
        continue;
      }
      // Each value starts where the previous one ended, chaining the addresses as the builders do.
      address = leaf->GetValues()->back().GetRange().end.Get();
    }
    if (!root.Associate(nullptr)) continue;
    root.ResetToDefaults();
    GT::CTextOutString sink;
    for (CQelValue& v : *leaf->GetValues()) {
      // Adds one through unsigned arithmetic so INT32_MAX wraps, e.g. 2147483647 becomes
      // -2147483648, without signed overflow.
      const auto next = [](int32_t n) {
        return static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
      };
      v.SetNumberClamped(next(v.GetNumber()));
      v.SetIndexClamped(next(v.GetIndex()));
      v.SetText(v.GetText() + "zz");
      // The stepped number, index and text may be out of range; Repair and Dump are then run on
      // that state and write into a string sink.
      v.Repair(false, sink);
      v.Dump(sink);
    }
  }
}

}  // namespace

TEST_F(ModelTest, FuzzedScriptsNeverCrash) {
  const std::string base = LoadFixture();
  ASSERT_FALSE(base.empty());
  CMutator mutator(0x5EED1234u);
  constexpr int kRuns = 3000;
  for (int run = 0; run < kRuns; ++run) {
    const std::string script = mutator.Mutate(base);
    // Clearing first keeps definitions from one run out of the next.
    CQelSystem::GetInstance().ClearDefinitions();
    std::istringstream in(script);
    const bool read = CQelSystem::GetInstance().ReadScript(in);
    // A failed reading always says why.
    if (!read) {
      EXPECT_FALSE(TakeMonitor().empty()) << script;
    }
    // Runs even after a failed read, on whatever definitions were read before the failure.
    Exercise(m_buffers);
    // Drains the monitor so the next run's check sees only its own messages.
    TakeMonitor();
  }
}

// Feeds texts of 0 to 199 characters, taken from a small markup alphabet, straight to the tag
// reader.
TEST(ScriptReaderFuzz, RandomBytesEndEveryLoop) {
  std::mt19937 random(0xC0FFEEu);
  for (int run = 0; run < 2000; ++run) {
    std::string text(random() % 200, '\0');
    for (char& c : text) c = "<>/-!?x a\n"[random() % 10];
    std::istringstream in(text);
    CQelScriptReader reader(in);
    std::string name, body;
    int tags = 0;
    while (!reader.ReadTag(name).empty()) {
      reader.ReadBody(body);
      // Caps the tags per text below 200, so a reader that keeps returning tags without using up
      // input fails instead of looping forever.
      ASSERT_LT(++tags, 200);
    }
  }
}
