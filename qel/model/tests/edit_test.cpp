/*
 * Tests the edit cycle of a buffer object. An edit is first offered to the handlers, and any one
 * of them can cancel it. It is then applied, added to the changed list and marked on its root as
 * modified, and finally announced as after-set. Further tests cover completion (transmit, views,
 * flush), loading from struct bytes or streams, values received from outside, locking across
 * threads, and remembering values in the profile. CRecorder writes each notification as
 * "name:kindcount " into a shared log, so the order of calls across handlers can be compared as
 * one string.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <thread>

#include "edit_fixture.h"

namespace {

// Records every notification as one line and answers "before" offers as told.
struct CRecorder : IQelBufferHandler {
  // Each notification writes one log entry; the before-offers return their cancel flags as the
  // answer.
  CRecorder(std::string* log, const char* name) : m_log(log), m_name(name) {}
  bool OnBeforeSetCustomData(const std::vector<QelCustomDataPair>& p) override {
    return Note("custom", p.size(), m_cancel);
  }
  bool OnBeforeSetTexts(const std::vector<QelTextPair>& p) override {
    for (const QelTextPair& t : p) m_texts.push_back(t.text);
    return Note("texts", p.size(), m_cancel || m_cancelTexts);
  }
  bool OnBeforeSetNumbers(const std::vector<QelNumberPair>& p) override {
    for (const QelNumberPair& n : p) m_numbers.push_back(n.number);
    return Note("numbers", p.size(), m_cancel);
  }
  bool OnAfterSet(const std::vector<CQelBuffer*>& v, bool final) override {
    return Note(final ? "after+" : "after-", v.size(), false);
  }
  // Claims a leaf whose name equals m_skip by consuming m_skipBytes from the stream itself.
  bool OnBeforeReadStruct(CQelLeafStruct& leaf, std::istream& in) override {
    Note("read?", 1, false);
    if (leaf.GetName() != m_skip) return false;
    in.ignore(m_skipBytes);
    return true;
  }
  bool OnAfterReadStruct(const std::vector<CQelBuffer*>& v) override {
    return Note("read", v.size(), false);
  }
  bool OnReceived(const std::vector<CQelBuffer*>& v) override {
    return Note("received", v.size(), false);
  }

  bool Note(const char* what, size_t count, bool answer) {
    *m_log += std::string(m_name) + ":" + what + std::to_string(count) + " ";
    return answer;
  }
  std::string* m_log;
  const char* m_name;
  bool m_cancel = false, m_cancelTexts = false;
  std::string m_skip;
  std::streamsize m_skipBytes = 0;
  std::vector<int32_t> m_numbers;
  std::vector<std::string> m_texts;
};

// A value whose MIDI sends and flushes are logged, to show the completion order.
struct CMidiLog : IQelMidiOutput {
  explicit CMidiLog(std::string* log) : m_log(log) {}
  // The logged number is the value's address, so "send128" marks a value at address 128.
  bool SendDataSet(CQelAddress address, const std::vector<uint8_t>& data) override {
    *m_log += "send" + std::to_string(address.Get()) + " ";
    return true;
  }
  std::string* m_log;
};

struct CViewLog : IQelViewObject {
  explicit CViewLog(std::string* log) : m_log(log) {}
  // Returns true, as for changed panels.
  bool OnBuffersChanged(const std::vector<CQelBuffer*>& changed) override {
    *m_log += "views" + std::to_string(changed.size()) + " ";
    return true;
  }
  std::string* m_log;
};

}  // namespace

class BufferObjectTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    ASSERT_TRUE(ReadScript());
    m_b = Open();
    ASSERT_NE(m_b, nullptr);
    m_sel = Value(m_b, "sys.common.sel");
    m_level = Value(m_b, "sys.tone[0].level");
    m_title = Value(m_b, "sys.common.title");
  }
  std::string Take() {
    std::string text = m_log;
    m_log.clear();
    return text;
  }
  CQelBufferObject* m_b = nullptr;
  CQelValue *m_sel = nullptr, *m_level = nullptr, *m_title = nullptr;
  std::string m_log;
  CRecorder m_first{&m_log, "1"}, m_second{&m_log, "2"};
};

// Every handler is called even after one cancels, in registration order and with duplicates. The
// answers are combined so that any true cancels.
TEST(BufferHandlerSet, ForwardsToEveryHandlerInOrder) {
  std::string log;
  CRecorder a(&log, "a"), c(&log, "c");
  CQelBufferHandlerSet set;
  EXPECT_FALSE(set.OnBeforeSetNumbers({}));  // no handler: nothing cancels
  set.AddHandler(&a);
  set.AddHandler(&c);
  set.AddHandler(&a);
  a.m_cancel = true;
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

// The first pair for a pointer wins, so vy gives 2, not 3. On no match the output is left as it
// was.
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
  m_b->m_handlers.AddHandler(&m_first);
  m_b->m_handlers.AddHandler(&m_second);
  // A non-final edit is announced as "after-", a final one as "after+".
  m_b->SetValueNumber(m_sel, 5, false);
  EXPECT_EQ(Take(), "1:numbers1 2:numbers1 1:after-1 2:after-1 ");
  EXPECT_EQ(m_sel->GetNumber(), 5);
  // Only the root that holds the value is marked modified.
  EXPECT_EQ(m_b->GetChangedList(), (std::vector<CQelBuffer*>{m_sel}));
  EXPECT_TRUE(m_b->GetRootStructs()[0]->m_modified);
  EXPECT_FALSE(m_b->GetRootStructs()[1]->m_modified);

  // A number outside the range is stored without clamping; an index goes through the range.
  m_b->SetValueNumber(m_sel, 100, true);
  EXPECT_EQ(m_sel->GetNumber(), 100);
  m_b->SetValueIndex(m_level, 7, true);
  EXPECT_EQ(m_level->GetNumber(), 7);
  m_b->SetValueText(m_title, "Pad");
  // The stored text is padded to its four-byte field, while the handlers saw "Pad" unpadded.
  EXPECT_EQ(m_title->GetText(), "Pad ");
  EXPECT_EQ(m_first.m_texts, (std::vector<std::string>{"Pad"}));
  m_b->SetValueCustomData(m_level, nullptr);
  EXPECT_EQ(Take(),
            "1:numbers1 2:numbers1 1:after+1 2:after+1 1:numbers1 2:numbers1 1:after+1 2:after+1 "
            "1:texts1 2:texts1 1:after-1 2:after-1 1:custom1 2:custom1 1:after-1 2:after-1 ");
  // The changed list keeps repeats, one entry per edit in order.
  EXPECT_EQ(m_b->GetChangedList(),
            (std::vector<CQelBuffer*>{m_sel, m_sel, m_level, m_title, m_level}));
}

TEST_F(BufferObjectTest, CancelledEditChangesNothing) {
  m_b->m_handlers.AddHandler(&m_first);
  m_b->m_handlers.AddHandler(&m_second);
  m_first.m_cancel = true;
  const struct {
    const char* what;
    std::function<void()> edit;
    const char* log;
    // clang-format off
  } kCases[] = {
      {"number", [&] { m_b->SetValueNumber(m_sel, 6, true); }, "1:numbers1 2:numbers1 "},
      {"numbers", [&] { m_b->SetValueNumbers({{m_sel, 6}, {m_level, 1}}, true); }, "1:numbers2 2:numbers2 "},
      {"text", [&] { m_b->SetValueText(m_title, "Lead"); }, "1:texts1 2:texts1 "},
      {"custom", [&] { m_b->SetValueCustomData(m_sel, nullptr); }, "1:custom1 2:custom1 "},
      {"reset", [&] { m_b->ResetStructToDefaults(m_b->GetRootStructs()[0]); }, "1:numbers20 2:numbers20 "},
  };
  // clang-format on
  m_sel->SetNumber(2);
  // Cancelled edits leave the value, the changed list and the modified flag untouched, and no
  // after-set is announced.
  for (const auto& c : kCases) {
    c.edit();
    EXPECT_EQ(Take(), c.log) << c.what;
    EXPECT_EQ(m_sel->GetNumber(), 2) << c.what;
    EXPECT_EQ(m_title->GetText(), "Init") << c.what;
    EXPECT_TRUE(m_b->GetChangedList().empty()) << c.what;
    EXPECT_FALSE(m_b->GetRootStructs()[0]->m_modified) << c.what;
  }
  // A cancelled number offer ends a reset before the texts are offered; a cancelled text
  // offer cancels the numbers too.
  m_first.m_cancel = false;
  m_first.m_cancelTexts = true;
  m_b->ResetValuesToDefaults({m_sel, m_title});
  // Both offers are made, but the cancelled texts stop the whole reset, so sel keeps 2.
  EXPECT_EQ(Take(), "1:numbers1 2:numbers1 1:texts1 2:texts1 ");
  EXPECT_EQ(m_sel->GetNumber(), 2);
}

TEST_F(BufferObjectTest, ResetsOfferDefaultsAndMarkEveryValue) {
  m_b->m_handlers.AddHandler(&m_first);
  m_sel->SetNumber(0);
  m_title->SetText("Xy");
  m_b->ResetStructToDefaults(Struct(m_b, "sys.common"));
  // The offers carry the defaults: sel 3, then 1, 64 and 64, and "Init" for the title.
  EXPECT_EQ(m_first.m_numbers, (std::vector<int32_t>{3, 1, 64, 64}));
  EXPECT_EQ(m_first.m_texts, (std::vector<std::string>{"Init"}));
  // Numbers and texts are offered separately, then announced together as one after-set of 5.
  EXPECT_EQ(Take(), "1:numbers4 1:texts1 1:after-5 ");
  EXPECT_EQ(m_sel->GetNumber(), 3);
  EXPECT_EQ(m_title->GetText(), "Init");
  EXPECT_EQ(m_b->GetChangedList().size(), 5u);
}

TEST_F(BufferObjectTest, CompletionSendsShowsAndFlushesTheChangedList) {
  CMidiLog midi(&m_log);
  CViewLog views(&m_log);
  m_b->GetRootStructs()[0]->m_midiOutput = &midi;
  m_objects[0]->viewObject = &views;
  // The changed list becomes sel, sel, level and bank[0].slot.v. Only the first three belong to a
  // root with an output.
  m_b->SetValueNumber(m_sel, 4, false);
  m_b->SetValueNumber(m_sel, 5, true);
  m_b->SetValueNumber(m_level, 1, true);
  m_b->SetValueNumber(Value(m_b, "bank[0].slot.v"), 1, true);  // no output bound: not sent
  EXPECT_TRUE(m_b->TransmitChanges());
  EXPECT_TRUE(m_b->UpdateViews());
  // Neither empties the list: a second transmit sends the same values again.
  EXPECT_TRUE(m_b->TransmitChanges());
  // sel is sent once per changed-list entry. The views get all four entries, including the value
  // that was not sent.
  EXPECT_EQ(Take(), "send0 send0 send128 views4 send0 send0 send128 ");
  m_b->ExcludeFromTransmit(m_sel);
  m_b->TransmitChanges();
  // Excluding a value drops all its entries from transmission, here both sends of sel.
  EXPECT_EQ(Take(), "send128 ");
  m_b->FlushChanges();
  EXPECT_TRUE(m_b->GetChangedList().empty());
  m_b->SetValueNumber(m_sel, 1, true);
  m_b->TransmitChanges();  // the exclusion ended with the flush
  EXPECT_EQ(Take(), "send0 ");
  m_objects[0]->viewObject = nullptr;
  EXPECT_FALSE(m_b->UpdateViews());
}

TEST_F(BufferObjectTest, StructDataIsOfferedDecodedFromTheNewBytes) {
  m_b->m_handlers.AddHandler(&m_first);
  CQelStruct* common = Struct(m_b, "sys.common");
  std::vector<uint8_t> bytes(common->GetData()->size(), 0);
  bytes[0] = 6;
  std::copy_n("Keys", 4, bytes.begin() + 2);
  bytes[8] = 9;
  // The data must match the leaf's size exactly; the root has no data of its own.
  EXPECT_FALSE(m_b->SetStructData(common, std::vector<uint8_t>(bytes.size() - 1)));
  EXPECT_FALSE(m_b->SetStructData(common, std::vector<uint8_t>(bytes.size() + 1)));
  EXPECT_FALSE(m_b->SetStructData(Struct(m_b, "sys"), {}));
  EXPECT_EQ(Take(), "");

  m_first.m_cancel = true;
  EXPECT_TRUE(m_b->SetStructData(common, bytes));
  // A cancelled offer still returns true but applies nothing, so sel stays at its default 3.
  EXPECT_EQ(Take(), "1:numbers4 ");
  EXPECT_EQ(m_sel->GetNumber(), 3);
  m_first.m_cancel = false;
  m_first.m_numbers.clear();
  EXPECT_TRUE(m_b->SetStructData(common, bytes));
  // The offers are the bytes decoded by the values: byte 0 gives 6, byte 8 gives 9, and bytes 2 to
  // 5 give "Keys".
  EXPECT_EQ(m_first.m_numbers, (std::vector<int32_t>{6, 0, 9, 0}));
  EXPECT_EQ(m_first.m_texts, (std::vector<std::string>{"Keys"}));
  EXPECT_EQ(Take(), "1:numbers4 1:texts1 1:after+5 ");
  EXPECT_EQ(*common->GetData(), bytes);
  EXPECT_EQ(m_title->GetText(), "Keys");
  EXPECT_EQ(m_b->GetChangedList().size(), 5u);
}

TEST_F(BufferObjectTest, LoadStructSkipsWhatAHandlerTakes) {
  m_b->m_handlers.AddHandler(&m_first);
  CQelStruct* bank = m_b->GetRootStructs()[1];
  // bank[0] holds one leaf of one byte; a node holding it is read depth first.
  m_first.m_skip = "slot";
  m_first.m_skipBytes = 1;
  std::istringstream in(std::string("\x11\x22", 2));
  // A claimed leaf is neither read nor announced, and its value keeps the default 5.
  EXPECT_TRUE(m_b->LoadStruct(bank, in));
  EXPECT_EQ(Take(), "1:read?1 ");
  EXPECT_EQ(Value(m_b, "bank[0].slot.v")->GetNumber(), 5);
  EXPECT_TRUE(m_b->GetChangedList().empty());
  EXPECT_EQ(in.get(), 0x22);  // the handler consumed the leaf's byte

  m_first.m_skip.clear();
  std::istringstream next(std::string("\x11", 1));
  EXPECT_TRUE(m_b->LoadStruct(bank, next));
  EXPECT_EQ(Value(m_b, "bank[0].slot.v")->GetNumber(), 0x11);
  // An unclaimed leaf is read from the stream and then announced.
  EXPECT_EQ(Take(), "1:read?1 1:read1 ");
  std::istringstream empty;
  // An empty stream has no byte for the leaf, so the load fails.
  EXPECT_FALSE(m_b->LoadStruct(bank, empty));
}

TEST_F(BufferObjectTest, ReceivedValuesAreMarkedAndAnnounced) {
  m_b->m_handlers.AddHandler(&m_first);
  m_level->SetNumber(3);
  // Received values go straight into the changed list in the given order and raise one OnReceived.
  EXPECT_TRUE(m_b->ReceiveChanges({m_level, m_sel}));
  EXPECT_EQ(Take(), "1:received2 ");
  EXPECT_EQ(m_b->GetChangedList(), (std::vector<CQelBuffer*>{m_level, m_sel}));
}

// A handler that edits the same buffer object from its announcement.
TEST_F(BufferObjectTest, HandlerMayEditFromItsAnnouncement) {
  // The size and sender check stops the nested edit's own announcement from editing again.
  struct CFollower : IQelBufferHandler {
    CQelBufferObject* b;
    CQelValue *from, *to;
    bool OnAfterSet(const std::vector<CQelBuffer*>& v, bool) override {
      if (v.size() == 1 && v[0] == from) b->SetValueNumber(to, from->GetNumber(), true);
      return false;
    }
  } follower;
  follower.b = m_b;
  follower.from = m_sel;
  follower.to = m_level;
  m_b->m_handlers.AddHandler(&follower);
  m_b->SetValueNumber(m_sel, 2, true);
  EXPECT_EQ(m_level->GetNumber(), 2);
  // The nested edit lands in the changed list after the edit that caused it.
  EXPECT_EQ(m_b->GetChangedList(), (std::vector<CQelBuffer*>{m_sel, m_level}));
}

TEST_F(BufferObjectTest, EditsFromTwoThreadsDoNotOverlap) {
  // Host threads and the UI thread hold the lock across their sequences.
  auto work = [&](CQelValue* value) {
    // Each pass holds the lock across set, update and flush, so the two threads' sequences never
    // interleave.
    for (int i = 0; i < 200; ++i) {
      CQelBufferObject::CLock lock(*m_b);
      m_b->SetValueNumber(value, i & 63, true);
      m_b->UpdateViews();
      m_b->FlushChanges();
    }
  };
  std::thread host(work, m_sel);
  work(m_level);
  host.join();
  EXPECT_TRUE(m_b->GetChangedList().empty());
  // The host thread's last pass sets 199 & 63 = 7.
  EXPECT_EQ(m_sel->GetNumber(), 199 & 63);
}

// Remembered values

TEST_F(BufferObjectTest, ProfileListTextForm) {
  // The list reads "count,entries...". A kind 0 entry writes its number and a kind 1 entry its
  // text, for example "c,1,Lead".
  const char* key = "BufferObject/Value";
  std::vector<QelProfileEntry> entries;
  m_b->SaveProfileValues({});
  // An empty list is stored as "0,".
  EXPECT_EQ(m_profile.values[key], "0,");
  EXPECT_TRUE(m_b->LoadProfileValues(entries));
  EXPECT_TRUE(entries.empty());
  m_b->SaveProfileValues({{"a.b", 0, 2, ""}, {"c", 1, 0, "Lead"}});
  EXPECT_EQ(m_profile.values[key], "2,a.b,0,2,c,1,Lead");
  ASSERT_TRUE(m_b->LoadProfileValues(entries));
  EXPECT_EQ(entries, (std::vector<QelProfileEntry>{{"a.b", 0, 2, ""}, {"c", 1, 0, "Lead"}}));

  const struct {
    const char* text;
    bool readable;
    size_t count;
    // clang-format off
  } kCases[] = {
      {"abc", true, 0},  // one item without a number: count 0
      {"1,a,0", false, 0},
      {"1,a,0,1,2", false, 0},
      {"-1,", false, 0},
      {"1, a , 0 , 7 ", true, 1},
      {"", false, 0},
  };
  // clang-format on
  for (const auto& c : kCases) {
    m_profile.values[key] = c.text;
    std::vector<QelProfileEntry> read = {{"kept", 0, 0, ""}};
    // A refused list leaves the caller's vector as it was.
    EXPECT_EQ(m_b->LoadProfileValues(read), c.readable) << c.text;
    EXPECT_EQ(read.size(), c.readable ? c.count : 1u) << c.text;
  }
  m_profile.values.erase(key);
  EXPECT_TRUE(m_b->LoadProfileValues(entries));  // missing: the default "0"
  EXPECT_TRUE(entries.empty());
}

TEST_F(BufferObjectTest, StoredValuesSurviveARestart) {
  m_b->SetValueNumber(m_sel, 6, true);
  m_b->SetValueText(m_title, "Solo");
  ASSERT_TRUE(m_b->StoreValueInProfile(m_sel));
  ASSERT_TRUE(m_b->StoreValueInProfile(m_title));
  m_b->SetValueNumber(m_sel, 7, true);
  // Storing the same name again replaces its entry rather than adding one.
  ASSERT_TRUE(m_b->StoreValueInProfile(m_sel));  // replaces its entry
  EXPECT_EQ(m_profile.values["BufferObject/Value"], "2,sys.common.sel,0,7,sys.common.title,1,Solo");

  // Values that the list cannot hold are refused and leave the list readable.
  for (const char* text : {"a,b", "    "}) {
    // A comma would split the entry, and an all-space text does not survive as an item.
    m_title->SetText(text);
    EXPECT_FALSE(m_b->StoreValueInProfile(m_title)) << text;
  }
  std::vector<QelProfileEntry> entries;
  EXPECT_TRUE(m_b->LoadProfileValues(entries));
  EXPECT_EQ(entries.size(), 2u);

  // Restart: a new system object restores the remembered values without telling anyone.
  Close(m_b);
  // The new instance restores sel and title from the profile without a changed-list entry or a
  // modified flag.
  CQelBufferObject* again = Open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Value(again, "sys.common.sel")->GetNumber(), 7);
  EXPECT_EQ(Value(again, "sys.common.title")->GetText(), "Solo");
  EXPECT_TRUE(again->GetChangedList().empty());
  EXPECT_FALSE(again->GetRootStructs()[0]->m_modified);
}

TEST_F(BufferObjectTest, RestoreClampsAndDropsEntriesOfGoneValues) {
  // sys.gone names no value, 99 is above sel's range and -5 is below level's.
  m_profile.values["BufferObject/Value"] =
      "3,sys.gone,0,1,sys.common.sel,0,99,sys.tone[1].level,0,-5";
  EXPECT_TRUE(m_b->RestoreProfileValues());
  // Restoring clamps into the range: sel 99 becomes 7 and level -5 becomes 0.
  EXPECT_EQ(m_sel->GetNumber(), 7);
  EXPECT_EQ(Value(m_b, "sys.tone[1].level")->GetNumber(), 0);
  // Only the entry of the missing value is dropped; the others keep their unclamped numbers.
  EXPECT_EQ(m_profile.values["BufferObject/Value"], "2,sys.common.sel,0,99,sys.tone[1].level,0,-5");
  m_profile.values["BufferObject/Value"] = "2,x";
  // An unreadable list makes both restore and store fail, and the stored text is left as it was.
  EXPECT_FALSE(m_b->RestoreProfileValues());
  EXPECT_FALSE(m_b->StoreValueInProfile(m_sel));
  EXPECT_EQ(m_profile.values["BufferObject/Value"], "2,x");
}
