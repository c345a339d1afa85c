#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <thread>

#include "edit_fixture.h"

namespace {

// Records every notification as one line and answers "before" offers as told.
struct CRecorder : IQelBufferHandler {
  CRecorder(std::string* log, const char* name) : log(log), name(name) {}
  bool OnBeforeSetCustomData(const std::vector<QelCustomDataPair>& p) override {
    return Note("custom", p.size(), cancel);
  }
  bool OnBeforeSetTexts(const std::vector<QelTextPair>& p) override {
    for (const QelTextPair& t : p) texts.push_back(t.text);
    return Note("texts", p.size(), cancel || cancelTexts);
  }
  bool OnBeforeSetNumbers(const std::vector<QelNumberPair>& p) override {
    for (const QelNumberPair& n : p) numbers.push_back(n.number);
    return Note("numbers", p.size(), cancel);
  }
  bool OnAfterSet(const std::vector<CQelBuffer*>& v, bool final) override {
    return Note(final ? "after+" : "after-", v.size(), false);
  }
  bool OnBeforeReadStruct(CQelLeafStruct& leaf, std::istream& in) override {
    Note("read?", 1, false);
    if (leaf.GetName() != skip) return false;
    in.ignore(skipBytes);
    return true;
  }
  bool OnAfterReadStruct(const std::vector<CQelBuffer*>& v) override { return Note("read", v.size(), false); }
  bool OnReceived(const std::vector<CQelBuffer*>& v) override { return Note("received", v.size(), false); }

  bool Note(const char* what, size_t count, bool answer) {
    *log += std::string(name) + ":" + what + std::to_string(count) + " ";
    return answer;
  }
  std::string* log;
  const char* name;
  bool cancel = false, cancelTexts = false;
  std::string skip;
  std::streamsize skipBytes = 0;
  std::vector<int32_t> numbers;
  std::vector<std::string> texts;
};

// A value whose MIDI sends and flushes are logged, to show the completion order.
struct CMidiLog : IQelMidiOutput {
  explicit CMidiLog(std::string* log) : log(log) {}
  bool SendDataSet(CQelAddress address, const std::vector<uint8_t>& data) override {
    *log += "send" + std::to_string(address.Get()) + " ";
    return true;
  }
  std::string* log;
};

struct CViewLog : IQelViewObject {
  explicit CViewLog(std::string* log) : log(log) {}
  bool OnBuffersChanged(const std::vector<CQelBuffer*>& changed) override {
    *log += "views" + std::to_string(changed.size()) + " ";
    return true;
  }
  std::string* log;
};

}  // namespace

class BufferObjectTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    ASSERT_TRUE(ReadScript());
    b = Open();
    ASSERT_NE(b, nullptr);
    sel = Value(b, "sys.common.sel");
    level = Value(b, "sys.tone[0].level");
    title = Value(b, "sys.common.title");
  }
  std::string Take() {
    std::string text = log;
    log.clear();
    return text;
  }
  CQelBufferObject* b = nullptr;
  CQelValue *sel = nullptr, *level = nullptr, *title = nullptr;
  std::string log;
  CRecorder first{&log, "1"}, second{&log, "2"};
};

TEST(BufferHandlerSet, ForwardsToEveryHandlerInOrder) {
  std::string log;
  CRecorder a(&log, "a"), c(&log, "c");
  CQelBufferHandlerSet set;
  EXPECT_FALSE(set.OnBeforeSetNumbers({}));  // no handler: nothing cancels
  set.AddHandler(&a);
  set.AddHandler(&c);
  set.AddHandler(&a);
  a.cancel = true;
  EXPECT_TRUE(set.OnBeforeSetNumbers({}));
  EXPECT_EQ(log, "a:numbers0 c:numbers0 a:numbers0 ");
  log.clear();
  set.RemoveHandler(&a);  // only the first registration goes
  EXPECT_TRUE(set.OnBeforeSetCustomData({}));
  EXPECT_EQ(log, "c:custom0 a:custom0 ");
  set.RemoveHandler(&a);
  set.RemoveHandler(&a);  // absent: nothing happens
  EXPECT_FALSE(set.OnBeforeSetTexts({}));
  EXPECT_EQ(set.GetCount(), 1u);
}

TEST(BufferHandlerSet, FindPairOfValue) {
  int x = 0, y = 0;
  auto* vx = reinterpret_cast<CQelBuffer*>(&x);
  auto* vy = reinterpret_cast<CQelBuffer*>(&y);
  const std::vector<QelNumberPair> numbers = {{vx, 1}, {vy, 2}, {vy, 3}};
  QelNumberPair found{nullptr, 99};
  EXPECT_TRUE(FindPairOfValue(numbers, vy, found));
  EXPECT_EQ(found.number, 2);
  QelNumberPair untouched{nullptr, 99};
  EXPECT_FALSE(FindPairOfValue(numbers, nullptr, untouched));
  EXPECT_EQ(untouched.number, 99);
  QelTextPair text;
  EXPECT_TRUE(FindTextPairOfValue({{vx, "a"}}, vx, text));
  EXPECT_EQ(text.text, "a");
  QelCustomDataPair data;
  EXPECT_FALSE(FindPairOfValue(std::vector<QelCustomDataPair>{{vx, &x}}, vy, data));
}

TEST_F(BufferObjectTest, EditIsOfferedAppliedMarkedAndAnnounced) {
  b->handlers.AddHandler(&first);
  b->handlers.AddHandler(&second);
  b->SetValueNumber(sel, 5, false);
  EXPECT_EQ(Take(), "1:numbers1 2:numbers1 1:after-1 2:after-1 ");
  EXPECT_EQ(sel->GetNumber(), 5);
  EXPECT_EQ(b->GetChangedList(), (std::vector<CQelBuffer*>{sel}));
  EXPECT_TRUE(b->GetRootStructs()[0]->modified);
  EXPECT_FALSE(b->GetRootStructs()[1]->modified);

  // A number outside the range is stored without clamping; an index goes through the range.
  b->SetValueNumber(sel, 100, true);
  EXPECT_EQ(sel->GetNumber(), 100);
  b->SetValueIndex(level, 7, true);
  EXPECT_EQ(level->GetNumber(), 7);
  b->SetValueText(title, "Pad");
  EXPECT_EQ(title->GetText(), "Pad ");
  EXPECT_EQ(first.texts, (std::vector<std::string>{"Pad"}));
  b->SetValueCustomData(level, nullptr);
  EXPECT_EQ(Take(),
            "1:numbers1 2:numbers1 1:after+1 2:after+1 1:numbers1 2:numbers1 1:after+1 2:after+1 "
            "1:texts1 2:texts1 1:after-1 2:after-1 1:custom1 2:custom1 1:after-1 2:after-1 ");
  EXPECT_EQ(b->GetChangedList(), (std::vector<CQelBuffer*>{sel, sel, level, title, level}));
}

TEST_F(BufferObjectTest, CancelledEditChangesNothing) {
  b->handlers.AddHandler(&first);
  b->handlers.AddHandler(&second);
  first.cancel = true;
  const struct {
    const char* what;
    std::function<void()> edit;
    const char* log;
  } kCases[] = {
      {"number", [&] { b->SetValueNumber(sel, 6, true); }, "1:numbers1 2:numbers1 "},
      {"numbers", [&] { b->SetValueNumbers({{sel, 6}, {level, 1}}, true); }, "1:numbers2 2:numbers2 "},
      {"text", [&] { b->SetValueText(title, "Lead"); }, "1:texts1 2:texts1 "},
      {"custom", [&] { b->SetValueCustomData(sel, nullptr); }, "1:custom1 2:custom1 "},
      {"reset", [&] { b->ResetStructToDefaults(b->GetRootStructs()[0]); }, "1:numbers20 2:numbers20 "},
  };
  sel->SetNumber(2);
  for (const auto& c : kCases) {
    c.edit();
    EXPECT_EQ(Take(), c.log) << c.what;
    EXPECT_EQ(sel->GetNumber(), 2) << c.what;
    EXPECT_EQ(title->GetText(), "Init") << c.what;
    EXPECT_TRUE(b->GetChangedList().empty()) << c.what;
    EXPECT_FALSE(b->GetRootStructs()[0]->modified) << c.what;
  }
  // A cancelled number offer ends a reset before the texts are offered; a cancelled text
  // offer cancels the numbers too.
  first.cancel = false;
  first.cancelTexts = true;
  b->ResetValuesToDefaults({sel, title});
  EXPECT_EQ(Take(), "1:numbers1 2:numbers1 1:texts1 2:texts1 ");
  EXPECT_EQ(sel->GetNumber(), 2);
}

TEST_F(BufferObjectTest, ResetsOfferDefaultsAndMarkEveryValue) {
  b->handlers.AddHandler(&first);
  sel->SetNumber(0);
  title->SetText("Xy");
  b->ResetStructToDefaults(Struct(b, "sys.common"));
  EXPECT_EQ(first.numbers, (std::vector<int32_t>{3, 1, 64, 64}));
  EXPECT_EQ(first.texts, (std::vector<std::string>{"Init"}));
  EXPECT_EQ(Take(), "1:numbers4 1:texts1 1:after-5 ");
  EXPECT_EQ(sel->GetNumber(), 3);
  EXPECT_EQ(title->GetText(), "Init");
  EXPECT_EQ(b->GetChangedList().size(), 5u);
}

TEST_F(BufferObjectTest, CompletionSendsShowsAndFlushesTheChangedList) {
  CMidiLog midi(&log);
  CViewLog views(&log);
  b->GetRootStructs()[0]->midiOutput = &midi;
  objects[0]->viewObject = &views;
  b->SetValueNumber(sel, 4, false);
  b->SetValueNumber(sel, 5, true);
  b->SetValueNumber(level, 1, true);
  b->SetValueNumber(Value(b, "bank[0].slot.v"), 1, true);  // no output bound: not sent
  EXPECT_TRUE(b->TransmitChanges());
  EXPECT_TRUE(b->UpdateViews());
  // Neither empties the list: a second transmit sends the same values again.
  EXPECT_TRUE(b->TransmitChanges());
  EXPECT_EQ(Take(), "send0 send0 send128 views4 send0 send0 send128 ");
  b->ExcludeFromTransmit(sel);
  b->TransmitChanges();
  EXPECT_EQ(Take(), "send128 ");
  b->FlushChanges();
  EXPECT_TRUE(b->GetChangedList().empty());
  b->SetValueNumber(sel, 1, true);
  b->TransmitChanges();  // the exclusion ended with the flush
  EXPECT_EQ(Take(), "send0 ");
  objects[0]->viewObject = nullptr;
  EXPECT_FALSE(b->UpdateViews());
}

TEST_F(BufferObjectTest, StructDataIsOfferedDecodedFromTheNewBytes) {
  b->handlers.AddHandler(&first);
  CQelStruct* common = Struct(b, "sys.common");
  std::vector<uint8_t> bytes(common->GetData()->size(), 0);
  bytes[0] = 6;
  std::copy_n("Keys", 4, bytes.begin() + 2);
  bytes[8] = 9;
  EXPECT_FALSE(b->SetStructData(common, std::vector<uint8_t>(bytes.size() - 1)));
  EXPECT_FALSE(b->SetStructData(common, std::vector<uint8_t>(bytes.size() + 1)));
  EXPECT_FALSE(b->SetStructData(Struct(b, "sys"), {}));
  EXPECT_EQ(Take(), "");

  first.cancel = true;
  EXPECT_TRUE(b->SetStructData(common, bytes));
  EXPECT_EQ(Take(), "1:numbers4 ");
  EXPECT_EQ(sel->GetNumber(), 3);
  first.cancel = false;
  first.numbers.clear();
  EXPECT_TRUE(b->SetStructData(common, bytes));
  EXPECT_EQ(first.numbers, (std::vector<int32_t>{6, 0, 9, 0}));
  EXPECT_EQ(first.texts, (std::vector<std::string>{"Keys"}));
  EXPECT_EQ(Take(), "1:numbers4 1:texts1 1:after+5 ");
  EXPECT_EQ(*common->GetData(), bytes);
  EXPECT_EQ(title->GetText(), "Keys");
  EXPECT_EQ(b->GetChangedList().size(), 5u);
}

TEST_F(BufferObjectTest, LoadStructSkipsWhatAHandlerTakes) {
  b->handlers.AddHandler(&first);
  CQelStruct* bank = b->GetRootStructs()[1];
  // bank[0] holds one leaf of one byte; a node holding it is read depth first.
  first.skip = "slot";
  first.skipBytes = 1;
  std::istringstream in(std::string("\x11\x22", 2));
  EXPECT_TRUE(b->LoadStruct(bank, in));
  EXPECT_EQ(Take(), "1:read?1 ");
  EXPECT_EQ(Value(b, "bank[0].slot.v")->GetNumber(), 5);
  EXPECT_TRUE(b->GetChangedList().empty());
  EXPECT_EQ(in.get(), 0x22);  // the handler consumed the leaf's byte

  first.skip.clear();
  std::istringstream next(std::string("\x11", 1));
  EXPECT_TRUE(b->LoadStruct(bank, next));
  EXPECT_EQ(Value(b, "bank[0].slot.v")->GetNumber(), 0x11);
  EXPECT_EQ(Take(), "1:read?1 1:read1 ");
  std::istringstream empty;
  EXPECT_FALSE(b->LoadStruct(bank, empty));
}

TEST_F(BufferObjectTest, ReceivedValuesAreMarkedAndAnnounced) {
  b->handlers.AddHandler(&first);
  level->SetNumber(3);
  EXPECT_TRUE(b->ReceiveChanges({level, sel}));
  EXPECT_EQ(Take(), "1:received2 ");
  EXPECT_EQ(b->GetChangedList(), (std::vector<CQelBuffer*>{level, sel}));
}

// A handler that edits the same buffer object from its announcement.
TEST_F(BufferObjectTest, HandlerMayEditFromItsAnnouncement) {
  struct CFollower : IQelBufferHandler {
    CQelBufferObject* b;
    CQelValue *from, *to;
    bool OnAfterSet(const std::vector<CQelBuffer*>& v, bool) override {
      if (v.size() == 1 && v[0] == from) b->SetValueNumber(to, from->GetNumber(), true);
      return false;
    }
  } follower;
  follower.b = b;
  follower.from = sel;
  follower.to = level;
  b->handlers.AddHandler(&follower);
  b->SetValueNumber(sel, 2, true);
  EXPECT_EQ(level->GetNumber(), 2);
  EXPECT_EQ(b->GetChangedList(), (std::vector<CQelBuffer*>{sel, level}));
}

TEST_F(BufferObjectTest, EditsFromTwoThreadsDoNotOverlap) {
  // Host threads and the UI thread hold the lock across their sequences.
  auto work = [&](CQelValue* value) {
    for (int i = 0; i < 200; ++i) {
      CQelBufferObject::CLock lock(*b);
      b->SetValueNumber(value, i & 63, true);
      b->UpdateViews();
      b->FlushChanges();
    }
  };
  std::thread host(work, sel);
  work(level);
  host.join();
  EXPECT_TRUE(b->GetChangedList().empty());
  EXPECT_EQ(sel->GetNumber(), 199 & 63);
}

// Remembered values

TEST_F(BufferObjectTest, ProfileListTextForm) {
  const char* key = "BufferObject/Value";
  std::vector<QelProfileEntry> entries;
  b->SaveProfileValues({});
  EXPECT_EQ(profile.values[key], "0,");
  EXPECT_TRUE(b->LoadProfileValues(entries));
  EXPECT_TRUE(entries.empty());
  b->SaveProfileValues({{"a.b", 0, 2, ""}, {"c", 1, 0, "Lead"}});
  EXPECT_EQ(profile.values[key], "2,a.b,0,2,c,1,Lead");
  ASSERT_TRUE(b->LoadProfileValues(entries));
  EXPECT_EQ(entries, (std::vector<QelProfileEntry>{{"a.b", 0, 2, ""}, {"c", 1, 0, "Lead"}}));

  const struct {
    const char* text;
    bool readable;
    size_t count;
  } kCases[] = {
      {"abc", true, 0},  // one item without a number: count 0
      {"1,a,0", false, 0},
      {"1,a,0,1,2", false, 0},
      {"-1,", false, 0},
      {"1, a , 0 , 7 ", true, 1},
      {"", false, 0},
  };
  for (const auto& c : kCases) {
    profile.values[key] = c.text;
    std::vector<QelProfileEntry> read = {{"kept", 0, 0, ""}};
    EXPECT_EQ(b->LoadProfileValues(read), c.readable) << c.text;
    EXPECT_EQ(read.size(), c.readable ? c.count : 1u) << c.text;
  }
  profile.values.erase(key);
  EXPECT_TRUE(b->LoadProfileValues(entries));  // missing: the default "0"
  EXPECT_TRUE(entries.empty());
}

TEST_F(BufferObjectTest, StoredValuesSurviveARestart) {
  b->SetValueNumber(sel, 6, true);
  b->SetValueText(title, "Solo");
  ASSERT_TRUE(b->StoreValueInProfile(sel));
  ASSERT_TRUE(b->StoreValueInProfile(title));
  b->SetValueNumber(sel, 7, true);
  ASSERT_TRUE(b->StoreValueInProfile(sel));  // replaces its entry
  EXPECT_EQ(profile.values["BufferObject/Value"], "2,sys.common.sel,0,7,sys.common.title,1,Solo");

  // Values that the list cannot hold are refused and leave the list readable.
  for (const char* text : {"a,b", "    "}) {
    title->SetText(text);
    EXPECT_FALSE(b->StoreValueInProfile(title)) << text;
  }
  std::vector<QelProfileEntry> entries;
  EXPECT_TRUE(b->LoadProfileValues(entries));
  EXPECT_EQ(entries.size(), 2u);

  // Restart: a new system object restores the remembered values without telling anyone.
  Close(b);
  CQelBufferObject* again = Open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Value(again, "sys.common.sel")->GetNumber(), 7);
  EXPECT_EQ(Value(again, "sys.common.title")->GetText(), "Solo");
  EXPECT_TRUE(again->GetChangedList().empty());
  EXPECT_FALSE(again->GetRootStructs()[0]->modified);
}

TEST_F(BufferObjectTest, RestoreClampsAndDropsEntriesOfGoneValues) {
  profile.values["BufferObject/Value"] = "3,sys.gone,0,1,sys.common.sel,0,99,sys.tone[1].level,0,-5";
  EXPECT_TRUE(b->RestoreProfileValues());
  EXPECT_EQ(sel->GetNumber(), 7);
  EXPECT_EQ(Value(b, "sys.tone[1].level")->GetNumber(), 0);
  EXPECT_EQ(profile.values["BufferObject/Value"], "2,sys.common.sel,0,99,sys.tone[1].level,0,-5");
  profile.values["BufferObject/Value"] = "2,x";
  EXPECT_FALSE(b->RestoreProfileValues());
  EXPECT_FALSE(b->StoreValueInProfile(sel));
  EXPECT_EQ(profile.values["BufferObject/Value"], "2,x");
}
