// The product's description script: it reads cleanly, builds a tree whose value addresses are
// exactly the engine's parameter codes with ranges the engine accepts, defines every name the
// application looks up, and lays a patch record out at the byte positions the patch code uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/params/param_code_map.h"
#include "engine/params/param_db.h"
#include "engine/params/param_manifest.h"
#include "edit_fixture.h"
#include "model_fixture.h"
#include "qel/model/buffer_object.h"
#include "qel/model/system_object.h"
#include "qel/model/struct.h"
#include "qel/model/value.h"

namespace K = QelValueKind;

namespace {

const char* const kScript = VELTRA_DATA_DIR "/Script/Script.xml";

void CollectValues(CQelStruct* s, std::vector<CQelValue*>& out) {
  if (auto* children = s->GetChildStructs())
    for (CQelStruct* c : *children) CollectValues(c, out);
  if (auto* values = s->GetValues())
    for (CQelValue& v : *values) out.push_back(&v);
}

// A patch record: the data of the leaves of each block, depth first, block after block.
struct RecordLayout {
  std::map<const CQelLeafStruct*, int32_t> m_leafOffset;
  int32_t m_size = 0;

  void Add(CQelStruct* s) {
    if (auto* leaf = dynamic_cast<CQelLeafStruct*>(s)) {
      m_leafOffset[leaf] = m_size;
      m_size += static_cast<int32_t>(leaf->GetData()->size());
    }
    if (auto* children = s->GetChildStructs())
      for (CQelStruct* c : *children) Add(c);
  }
  int32_t OffsetOf(const CQelValue& v) const {
    const auto* leaf = static_cast<const CQelLeafStruct*>(v.GetParent());
    return m_leafOffset.at(leaf) + v.GetRange().begin.Get();
  }
};

// True when every number the value can hold is one the engine's range test lets through.
bool EngineAccepts(const CQelValueDefinition& d, int32_t id) {
  const PrmDbEntry& e = PrmDbGetEntry(id);
  if (e.unsignedFlag) return d.kind == K::Int8x4 || d.kind == K::Int5x7;  // any 32-bit pattern
  return d.minimum >= e.minimum && d.maximum <= e.maximum;
}

}  // namespace

// The tree is built once for the suite (it has tens of thousands of values); each test starts
// from the defaults.
class ProductScriptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SetMonitorTextOut(&s_monitor);
    CQelSystem::GetInstance().SetResourceManager(&s_resources);
    CQelSystem::GetInstance().ClearDefinitions();
    if (!CQelSystem::GetInstance().ReadScriptFile(kScript)) {
      s_failure = "the script does not read: " + TakeMonitor();
      return;
    }
    if (!s_monitor.empty()) {
      s_failure = "reading the script reports: " + TakeMonitor();
      return;
    }
    // The instance the application opens, built by the model itself.
    CQelBufferObject::SetProfile(&s_profile);
    s_object = CQelSystem::GetInstance().CreateObject();
    if (!s_object) {
      s_failure = "the script does not build: " + TakeMonitor();
      return;
    }
    for (CQelRootStruct* root : s_object->bufferObject->GetRootStructs()) s_roots.push_back(root);
    if (!s_monitor.empty()) s_failure = "building the tree reports: " + TakeMonitor();
  }
  static void TearDownTestSuite() {
    s_roots.clear();
    CQelSystem::GetInstance().DestroyObject(s_object);
    s_object = nullptr;
    CQelBufferObject::SetProfile(nullptr);
    CQelSystem::GetInstance().ClearDefinitions();
    CQelSystem::GetInstance().SetResourceManager(nullptr);
    SetMonitorTextOut(nullptr);
  }
  void SetUp() override {
    ASSERT_EQ(s_failure, "");
    for (auto& root : s_roots) root->ResetToDefaults();
  }
  static std::string TakeMonitor() {
    std::string text = s_monitor;
    s_monitor.clear();
    return text;
  }

  static inline GT::CTextOutString s_monitor;
  static inline CTestResources s_resources;
  static inline CMemoryProfile s_profile;
  static inline CQelSystemObject* s_object = nullptr;
  static inline std::vector<CQelRootStruct*> s_roots;
  static inline std::string s_failure;
  CQelBufferManager& m_buffers = CQelBufferManager::GetInstance();

  CQelStruct* Root(const std::string& name) {
    for (auto& r : s_roots)
      if (r->GetName() == name) return r;
    return nullptr;
  }
  CQelValue* FindValue(const std::string& name) {
    CQelValue* v = nullptr;
    for (auto& r : s_roots)
      if (r->FindValue(name, v)) return v;
    return nullptr;
  }
  CQelStruct* FindStruct(const std::string& name) {
    CQelStruct* s = nullptr;
    for (auto& r : s_roots)
      if (r->FindStruct(name, s)) return s;
    return nullptr;
  }
};

TEST_F(ProductScriptTest, ReadsRootsMidiStructAndPorts) {
  std::vector<std::string> names;
  for (auto& r : s_roots) names.push_back(r->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"fm", "dm", "vm"}));

  ASSERT_EQ(m_buffers.m_midiStructs.size(), 1u);
  EXPECT_EQ(m_buffers.m_midiStructs[0].children.at(0), QelTagText("name", "ms"));

  CQelDefinitionKeeper& midi = CQelSystem::GetInstance().GetDefinitionKeeper();
  ASSERT_EQ(midi.midiIns.size(), 1u);
  ASSERT_EQ(midi.midiOuts.size(), 1u);
  const QelTagTextList in = midi.midiIns[0].children;
  EXPECT_NE(std::find(in.begin(), in.end(), QelTagText("name", "midiIn")), in.end());
  EXPECT_NE(std::find(in.begin(), in.end(), QelTagText("addressSize", "4")), in.end());
  EXPECT_NE(std::find(in.begin(), in.end(), QelTagText("midiStructRef", "ms")), in.end());
  const QelTagTextList out = midi.midiOuts[0].children;
  EXPECT_NE(std::find(out.begin(), out.end(), QelTagText("name", "midiOut")), out.end());
}

// Every engine code is the begin of a value that the engine's range test accepts, with the
// engine's default; and the engine-facing blocks hold no value outside the map.
TEST_F(ProductScriptTest, ValueAddressesAreTheEngineCodes) {
  std::multimap<int32_t, CQelValue*> byBegin;
  for (auto& r : s_roots) {
    std::vector<CQelValue*> values;
    CollectValues(r, values);
    for (CQelValue* v : values) byBegin.emplace(v->GetAbsoluteRange().begin.Get(), v);
  }

  const ParamCodeMap::Pair* pairs = ParamCodeMap::Pairs();
  std::set<int32_t> codes;
  for (int i = 0; i < ParamCodeMap::kPairCount; ++i) {
    const int32_t code = static_cast<int32_t>(pairs[i].code);
    const int32_t id = pairs[i].id;
    codes.insert(code);
    auto [first, last] = byBegin.equal_range(code);
    ASSERT_NE(first, last) << "no value at code " << std::hex << code << std::dec << " (id " << id
                           << ")";
    bool engineValue = false;
    for (auto it = first; it != last; ++it) {
      const CQelValueDefinition& d = *it->second->GetDefinition();
      if (!d.IsInteger()) continue;
      EXPECT_TRUE(EngineAccepts(d, id)) << it->second->GetAbsoluteName() << " id " << id;
      // Spare ids ("_reserve_", "_NULL_") are numbered or grouped into arrays in the script.
      const std::string& own = it->second->GetName();
      const char* dbName = PrmDbGetName(id);
      if (own == dbName || dbName[0] == '\0' || (dbName[0] == '_' && own[0] == '_') ||
          PrmDbGetEntry(id).unsignedFlag)
        engineValue = true;
      if (!PrmDbGetEntry(id).unsignedFlag) {
        EXPECT_EQ(d.defaultNumber, PrmDbGetEntry(id).defaultValue) << it->second->GetAbsoluteName();
      }
    }
    EXPECT_TRUE(engineValue) << "code " << std::hex << code << std::dec << " names no id " << id;
  }

  const std::set<std::string> engineBlocks = {"fm.SYSTEM", "fm.STATE", "fm.SYNTH", "fm.PATCH",
                                              "fm.PATCH2"};
  for (const auto& [begin, v] : byBegin) {
    const std::string name = v->GetAbsoluteName();
    const std::string block = name.substr(0, name.find('.', 3));
    if (engineBlocks.count(block))
      EXPECT_TRUE(codes.count(begin))
          << name << " at " << std::hex << begin << " drives no engine parameter";
    else if (name == "vm.vs.voiceCount")
      EXPECT_EQ(static_cast<uint32_t>(begin), kVoiceCountCode);
    else
      EXPECT_FALSE(codes.count(begin)) << name << " would drive engine code " << std::hex << begin;
  }
}

// The instance the application opens: its buffer object finds values by absolute name, each at
// the address of the engine parameter it drives, within its block's range.
TEST_F(ProductScriptTest, InstanceFindsValuesByAbsoluteName) {
  CQelBufferObject* b = s_object->bufferObject;
  std::vector<std::string> names;
  for (const CQelRootStruct* r : b->GetRootStructs()) names.push_back(r->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"fm", "dm", "vm"}));
  ASSERT_EQ(b->GetMidiStructs().size(), 1u);
  EXPECT_EQ(b->GetMidiStructs()[0]->GetName(), "ms");

  struct Case {
    const char* block;
    const char* name;
    int32_t minimum, maximum;
  };
  const Case cases[] = {
      {"fm.PATCH", "fm.PATCH.FLT.VCF CUTOFF", 0, 255},
      {"fm.PATCH", "fm.PATCH.CTRL.BEND RANGE", 0, 23},
      {"fm.PATCH2", "fm.PATCH2.LFO.LFO RATE H", 0, 1065353216},
      {"fm.SYNTH", "fm.SYNTH.COM.TEMPO", 400, 3000},
      {"fm.SYSTEM", "fm.SYSTEM.COM.MASTER TUNE", -100, 100},
      {"vm", "vm.vs.voiceCount", 2, 8},
      {"vm", "vm.vs.sampleRate", 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQelValue* v = nullptr;
    ASSERT_TRUE(b->FindValue(c.name, v));
    EXPECT_EQ(v->GetAbsoluteName(), c.name);
    EXPECT_EQ(v->GetDefinition()->minimum, c.minimum);
    EXPECT_EQ(v->GetDefinition()->maximum, c.maximum);
    CQelStruct* block = nullptr;
    ASSERT_TRUE(b->FindStruct(c.block, block));
    const CQelAddressRange range = v->GetAbsoluteRange();
    const CQelAddressRange outer = block->GetAbsoluteRange();
    EXPECT_LE(outer.begin.Get(), range.begin.Get());
    EXPECT_LE(range.end.Get(), outer.end.Get());
    const auto id = ParamCodeMap::Lookup(static_cast<uint32_t>(range.begin.Get()));
    const std::string own = v->GetName();
    if (std::string(c.block).rfind("fm.", 0) == 0) {
      ASSERT_TRUE(id.has_value());
      EXPECT_EQ(PrmDbGetName(*id), own);
    } else {
      EXPECT_FALSE(id.has_value());
    }
  }
  CQelValue* voices = nullptr;
  ASSERT_TRUE(b->FindValue("vm.vs.voiceCount", voices));
  EXPECT_EQ(static_cast<uint32_t>(voices->GetAbsoluteRange().begin.Get()), kVoiceCountCode);
  CQelValue* none = nullptr;
  EXPECT_FALSE(b->FindValue("vm.vs.noSuchValue", none));
}

TEST_F(ProductScriptTest, SpotValuesOfTheEngineRanges) {
  struct Case {
    const char* name;
    int32_t kind, minimum, maximum, defaultNumber;
  };
  const Case cases[] = {
      {"fm.PATCH.FLT.VCF CUTOFF", K::Int2x4, 0, 255, 255},
      {"fm.SYNTH.COM.TEMPO", K::Int3x4, 400, 3000, 1280},
      {"fm.PATCH2.LFO.LFO RATE H", K::Int8x4, 0, 1065353216, 0},
      {"fm.PATCH2.FLT.VCF CUTOFF H", K::Int8x4, 0, 1065353216, 1065353216},
      {"fm.PATCH.OSC2.VCO2 SUB RANGE", K::Int2x4, -36, 36, 0},
      {"fm.SYSTEM.COM.MASTER TUNE", K::Int2x4, -100, 100, 0},
      {"fm.PATCH.CTRL.BEND RANGE", K::Int2x4, 0, 23, 2},
      {"vm.vs.sampleRate", K::Int1x7, 0, 3, 0},
      {"vm.vs.voiceCount", K::Int1x7, 2, 8, 8},
      // A switch the host and the buffer handler set; the patch-cord inputs name 14 sources.
      {"fm.PATCH.NAME1.KEY HOLD", K::Int8x4, 0, 1, 0},
      {"fm.usrX.NAME1.KEY HOLD", K::Int8x4, 0, 1, 0},
      {"fm.PATCH.NAME2.(LFO CV IN)", K::Int8x4, 0, 13, 0},
      {"fm.usrX.NAME2.(AMP ENV IN)", K::Int8x4, 0, 13, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQelValue* v = FindValue(c.name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetDefinition()->kind, c.kind);
    EXPECT_EQ(v->GetDefinition()->minimum, c.minimum);
    EXPECT_EQ(v->GetDefinition()->maximum, c.maximum);
    EXPECT_EQ(v->GetNumber(), c.defaultNumber);
  }
  // A negative number survives its bytes.
  CQelValue* tune = FindValue("fm.SYSTEM.COM.MASTER TUNE");
  tune->SetNumber(-100);
  EXPECT_EQ(tune->GetNumber(), -100);
}

// Names that the parameter table, the controller map and the application accessor look up.
TEST_F(ProductScriptTest, DefinesEveryNameTheApplicationLooksUp) {
  // Every manifest row names a value; a row of an engine id is that id's value: at its code,
  // with its range and default.
  ASSERT_FALSE(ParamManifest::Rows().empty());
  for (const ParamManifestRow& row : ParamManifest::Rows()) {
    SCOPED_TRACE(row.path);
    CQelValue* v = FindValue(row.path);
    ASSERT_NE(v, nullptr);
    if (row.engineId < 0) continue;
    EXPECT_EQ(static_cast<int32_t>(v->GetAbsoluteRange().begin.Get()), row.code);
    EXPECT_EQ(v->GetDefinition()->minimum, row.minimum);
    EXPECT_EQ(v->GetDefinition()->maximum, row.maximum);
    EXPECT_EQ(v->GetNumber(), row.defaultValue);
  }

  const char* const values[] = {
      "fm.PATCH.NAME0.name", "fm.PATCH.NAME1.KEY HOLD", "fm.PATCH.LFO.LFO RATE",
      "fm.PATCH2.LFO.LFO RATE H", "fm.PATCH.FLT.VCF CUTOFF", "fm.PATCH2.FLT.VCF CUTOFF H",
      "fm.SYNTH.COM.TEMPO", "vm.vs.velSense", "vm.vs.sampleRate", "vm.vs.bankId", "vm.vs.patchId",
      "vm.vs.patchManager", "vm.vs.patchListMain", "vm.vs.patchListSub", "vm.vs.setup",
      // the converters' names in the exchange blocks
      "fm.usrX.NAME2.MOD SENS VCO", "fm.usrX.NAME2.MOD SENS VCF", "fm.usrX.EXTEND.VCA LEVEL",
      "fm.usrX.LFO.LFO RATE", "fm.usr2X.LFO.LFO RATE H", "fm.usrX.FLT.VCF CUTOFF",
      "fm.usr2X.FLT.VCF CUTOFF H", "fm.usr2X.CHORD.CHORD MEMORY SW",
      "fm.usr2X.CHORD.CHORD MEMORY Form"};
  for (const char* name : values) EXPECT_NE(FindValue(name), nullptr) << name;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "fm.PATCH.NAME0.name[" + std::to_string(i) + "]";
    EXPECT_NE(FindValue(name), nullptr) << name;
  }
  for (int voice = 1; voice <= 16; ++voice) {
    const std::string name =
        "fm.usr2X.CHORD.CHORD MEMORY Note (voice " + std::to_string(voice) + ")";
    EXPECT_NE(FindValue(name), nullptr) << name;
  }

  const char* const structs[] = {
      "fm.PATCH",      "fm.PATCH2",     "fm.PATCH3",     "fm.SYSTEM.COM",
      "fm.SETUP.ARP",  "fm.SETUP.DRFX", "fm.SYNTH.COM",  "fm.usrX",
      "fm.usr2X",      "fm.usr3X",      "dm.SYSTEM.COM", "dm.SETUP.ARP",
      "dm.SETUP.DRFX", "dm.SYNTH.COM",  "vm.vstCc",      "fm.usr3X.SEQ_COM"};
  for (const char* name : structs) EXPECT_NE(FindStruct(name), nullptr) << name;
  for (int step = 0; step < 64; ++step) {
    const std::string name = "fm.usr3X.SEQ_STEP" + std::to_string(step);
    EXPECT_NE(FindStruct(name), nullptr) << name;
  }
}

// The edited blocks and their exchange forms must copy into each other byte for byte: the same
// leaves with the same sizes, and every exchange value viewing the same bytes as its edited twin.
static void CollectLeaves(CQelStruct* s, std::vector<CQelLeafStruct*>& out) {
  if (auto* leaf = dynamic_cast<CQelLeafStruct*>(s)) out.push_back(leaf);
  if (auto* children = s->GetChildStructs())
    for (CQelStruct* c : *children) CollectLeaves(c, out);
}

TEST_F(ProductScriptTest, ExchangeBlocksHaveTheEditedLayout) {
  const std::pair<const char*, const char*> pairs[] = {{"fm.SYSTEM.COM", "dm.SYSTEM.COM"},
                                                       {"fm.SETUP.ARP", "dm.SETUP.ARP"},
                                                       {"fm.SETUP.DRFX", "dm.SETUP.DRFX"},
                                                       {"fm.SYNTH.COM", "dm.SYNTH.COM"},
                                                       {"fm.PATCH", "fm.usrX"},
                                                       {"fm.PATCH2", "fm.usr2X"},
                                                       {"fm.PATCH3", "fm.usr3X"}};
  for (const auto& [edited, exchange] : pairs) {
    SCOPED_TRACE(edited);
    CQelStruct* a = FindStruct(edited);
    CQelStruct* b = FindStruct(exchange);
    ASSERT_TRUE(a && b);
    std::vector<CQelLeafStruct*> la, lb;
    CollectLeaves(a, la);
    CollectLeaves(b, lb);
    ASSERT_EQ(la.size(), lb.size());
    for (size_t i = 0; i < la.size(); ++i) {
      EXPECT_EQ(la[i]->GetName(), lb[i]->GetName());
      EXPECT_EQ(la[i]->GetRange(), lb[i]->GetRange());
      for (const CQelValue& v : *lb[i]->GetValues()) {
        const auto& twins = *la[i]->GetValues();
        const auto twin = std::find_if(twins.begin(), twins.end(), [&](const CQelValue& t) {
          return t.GetName() == v.GetName();
        });
        ASSERT_NE(twin, twins.end()) << v.GetAbsoluteName();
        EXPECT_EQ(twin->GetDefinition(), v.GetDefinition()) << v.GetAbsoluteName();  // interned
      }
    }
  }
}

// Byte positions of a patch record that the bank converters, the name code and the hardware
// patch import rely on.
TEST_F(ProductScriptTest, PatchRecordPositions) {
  RecordLayout record;
  for (const char* block : {"fm.SYSTEM.COM", "fm.SETUP.ARP", "fm.SETUP.DRFX", "fm.SYNTH.COM",
                            "fm.PATCH", "fm.PATCH2", "fm.PATCH3"}) {
    CQelStruct* s = FindStruct(block);
    ASSERT_NE(s, nullptr) << block;
    record.Add(s);
  }
  EXPECT_GE(record.m_size, 172);

  CQelValue* name = FindValue("fm.PATCH.NAME0.name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetDefinition()->kind, K::StringNx4);
  EXPECT_EQ(name->GetSize(), 32);
  EXPECT_EQ(record.OffsetOf(*name), 140);
  name->SetText("Bass");
  const uint8_t* bytes = name->GetBytes();
  EXPECT_EQ((std::vector<uint8_t>(bytes, bytes + 4)),
            (std::vector<uint8_t>{0x04, 0x02, 0x06, 0x01}));
  // The four-character views carry the same characters, first character highest.
  EXPECT_EQ(static_cast<uint32_t>(FindValue("fm.PATCH.NAME0.name[0]")->GetNumber()), 0x42617373u);
  EXPECT_EQ(static_cast<uint32_t>(FindValue("fm.PATCH.NAME0.name[3]")->GetNumber()), 0x20202020u);

  // Values whose low nibble byte the converters write directly.
  struct Case {
    const char* name;
    int32_t lowByte;
  };
  const Case cases[] = {
      {"fm.PATCH.EXTEND.BEND SW VCO1", 137},   {"fm.PATCH.EXTEND.BEND SW VCO2", 139},
      {"fm.PATCH.NAME2.ENV1 KEY FOLLOW", 467}, {"fm.PATCH.NAME2.ENV2 KEY FOLLOW", 475},
      {"fm.PATCH.NAME3.REVERB TYPE", 643},     {"fm.PATCH.NAME3.REVERB TIME", 651}};
  for (const Case& c : cases) {
    CQelValue* v = FindValue(c.name);
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_EQ(record.OffsetOf(*v) + v->GetSize() - 1, c.lowByte) << c.name;
  }
  // The reverb time's two nibbles are bytes 650 and 651.
  CQelValue* time = FindValue("fm.PATCH.NAME3.REVERB TIME");
  time->SetNumber(0xA7);
  EXPECT_EQ(time->GetBytes()[time->GetSize() - 2], 0x0A);
  EXPECT_EQ(time->GetBytes()[time->GetSize() - 1], 0x07);

  // Value positions of the exchange patch blocks (walk order, children before own values).
  std::vector<CQelValue*> positions;
  for (const char* block : {"fm.usrX", "fm.usr2X", "fm.usr3X"})
    CollectValues(FindStruct(block), positions);
  ASSERT_GT(positions.size(), 73u);
  EXPECT_EQ(positions[19]->GetAbsoluteName(), "fm.usrX.OSC2.VCO2 SUB RANGE");
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(positions[64 + i]->GetAbsoluteName(),
              "fm.usrX.NAME0.name[" + std::to_string(i) + "]");
  EXPECT_EQ(positions[72]->GetAbsoluteName(), "fm.usrX.NAME0.name");
  ASSERT_GT(positions.size(), 615u);
  for (int voice = 1; voice <= 16; ++voice)
    EXPECT_EQ(positions[599 + voice]->GetAbsoluteName(),
              "fm.usr2X.CHORD.CHORD MEMORY Note (voice " + std::to_string(voice) + ")");

  // The three blocks take positions 0-120, 121-670 and 671-4194, as the hardware import and the
  // factory export count them; the step sequencer's positions are its engine ids from 1428 on,
  // its reserved ones included.
  ASSERT_EQ(positions.size(), 4195u);
  EXPECT_EQ(positions[120]->GetAbsoluteName(), "fm.usrX.NAME3.REVERB TIME");
  EXPECT_EQ(positions[670]->GetAbsoluteName(), "fm.usr2X.SPARE._reserve2_");
  EXPECT_EQ(positions[671]->GetAbsoluteName(), "fm.usr3X.SEQ_COM.STEP SEQ LENGTH");
  EXPECT_EQ(positions[4194]->GetAbsoluteName(), "fm.usr3X.SEQ_RESERVE._reserve_[29]");
  for (int p = 0; p < 3524; ++p) {
    const std::string own = positions[671 + static_cast<size_t>(p)]->GetName();
    const std::string db = PrmDbGetName(1428 + p);
    const bool spare = own[0] == '_' && (db.empty() || db[0] == '_');
    EXPECT_TRUE(own == db || spare)
        << "position " << 671 + p << ": " << own << " against id " << 1428 + p << " " << db;
  }
  // Both forms of the step sequencer keep the same bytes (the record's size follows from them).
  RecordLayout edited, exchange;
  edited.Add(FindStruct("fm.PATCH3"));
  exchange.Add(FindStruct("fm.usr3X"));
  EXPECT_EQ(edited.m_size, exchange.m_size);
}
