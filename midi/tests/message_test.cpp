/*
 * Checks the ML message classes byte by byte: how raw bytes are classed as short, long or Orvane
 * exclusive messages, how short messages take their length from the status, how long messages
 * validate input and read fixed identity positions, and how COrvaneMessage composes, parses and
 * checksums its fields in place. Expectations compare Hex text, so a failure prints the bytes. The
 * last test pins the exact layout that Dump writes.
 */
#include "midi/message.h"

#include <gtest/gtest.h>

#include <string>

#include "midi/tests/hex_text.h"
#include "toolkit/text_out.h"

namespace {

using ML::Bytes;
using ML::MessageKind;

// Kind needs more than the status byte: F0 41 is None until an F7 closes it, and a leading data
// byte such as 00 or 7F is None. The loop also checks that both predicates agree with the kind.
TEST(MessageKindTest, ClassifiesByTheFirstTwoBytes) {
  const struct {
    Bytes bytes;
    MessageKind kind;
  } cases[] = {
      {{}, MessageKind::None},
      {{0xF0, 0x41}, MessageKind::None},
      {{0xF0, 0x41, 0xF7}, MessageKind::Orvane},
      {{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, MessageKind::Long},
      {{0x00, 0x10, 0x20}, MessageKind::None},
      {{0x7F}, MessageKind::None},
      {{0xF8}, MessageKind::Short},
      {{0x90, 0x3C, 0x64}, MessageKind::Short},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ML::GetMessageKind(c.bytes), c.kind) << Hex(c.bytes);
    EXPECT_EQ(ML::IsShortMessage(c.bytes), c.kind == MessageKind::Short) << Hex(c.bytes);
    EXPECT_EQ(ML::IsOrvaneMessage(c.bytes), c.kind == MessageKind::Orvane) << Hex(c.bytes);
  }
}

// Lengths follow the MIDI status table. Channel statuses 80 to EF take three bytes, except the C0
// and D0 kinds, which take two. F1 and F3 take two bytes, F2 takes three, and every other system
// status takes one. F0 alone has length 1 but is never classed as a short message.
TEST(MessageKindTest, EveryStatusHasItsLength) {
  for (int status = 0x80; status <= 0xFF; ++status) {
    int expected = 1;
    if (status < 0xF0) {
      const int kind = status & 0xF0;
      expected = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    } else if (status == 0xF1 || status == 0xF3) {
      expected = 2;
    } else if (status == 0xF2) {
      expected = 3;
    }
    EXPECT_EQ(ML::GetShortMessageLength(static_cast<unsigned char>(status)), expected) << status;
    EXPECT_EQ(ML::GetMessageKind(Bytes{static_cast<unsigned char>(status)}),
              status == 0xF0 ? MessageKind::None : MessageKind::Short);
    // The constructor always gets two data bytes, so its size shows that it trims them to the
    // status length.
    ML::CShortMessage message(static_cast<unsigned char>(status), 1, 2);
    EXPECT_EQ(static_cast<int>(message.size()), expected) << status;
  }
}

TEST(ShortMessageTest, LengthFollowsTheStatus) {
  EXPECT_EQ(Hex(ML::CShortMessage(0xC5, 0x10, 0x20)), "C5 10");
  EXPECT_EQ(Hex(ML::CShortMessage(0xF8, 0, 0)), "F8");
  // With four arguments the second is a channel ORed into the status, so 90 with channel 3 gives
  // 93.
  EXPECT_EQ(Hex(ML::CShortMessage(0x90, 0x03, 0x3C, 0x64)), "93 3C 64");

  ML::CShortMessage assigned;
  // Assign refuses empty input. It pads a bare status with zero data bytes and cuts longer input
  // to the status length, so C0 keeps one of its three data bytes.
  EXPECT_FALSE(assigned.Assign({}));
  EXPECT_TRUE(assigned.Assign({0x90}));
  EXPECT_EQ(Hex(assigned), "90 00 00");
  EXPECT_TRUE(assigned.Assign({0xC0, 1, 2, 3}));
  EXPECT_EQ(Hex(assigned), "C0 01");

  ML::CShortMessage changed(0x90, 0x3C, 0x64);
  changed.SetStatus(0xC0);
  EXPECT_EQ(Hex(changed), "C0 3C");
  changed.SetData2(0x55);  // the message has no second data byte
  EXPECT_EQ(Hex(changed), "C0 3C");
  changed.SetStatus(0x40);  // a data byte keeps the length
  EXPECT_EQ(Hex(changed), "40 3C");

  // Built from raw bytes, the message keeps the given length, and the data getters read 0 past the
  // end.
  ML::CShortMessage raw(Bytes{0x90});
  EXPECT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw.GetData1(), 0);
  EXPECT_EQ(raw.GetData2(), 0);
  raw.Clear();
  EXPECT_EQ(Hex(raw), "80 00 00");
}

TEST(ShortMessageTest, PackedWordAndSplitStatus) {
  // The packed word holds the status in its low byte, data1 above it and data2 above that.
  // 0x00643C91 unpacks to 91 3C 64, while F8 keeps its one byte and drops the 7F 7F.
  EXPECT_EQ(ML::CShortMessage(0xC0, 0x05, 0).ToPackedWord(), 0x000005C0u);
  EXPECT_EQ(Hex(ML::CShortMessage(uint32_t{0x00643C91})), "91 3C 64");
  EXPECT_EQ(Hex(ML::CShortMessage(uint32_t{0x7F7FF8})), "F8");

  // channel starts at 0x55 so the system-status case below can show that it is left untouched.
  unsigned char kind = 0, channel = 0x55, d1 = 0, d2 = 0;
  ML::CShortMessage(0xB7, 0x07, 0x64).GetChannelMessage(kind, channel, d1, d2);
  EXPECT_EQ(kind, 0xB0);
  EXPECT_EQ(channel, 7);
  EXPECT_EQ(d1, 7);
  EXPECT_EQ(d2, 0x64);
  channel = 0x55;
  ML::CShortMessage(0xF2, 1, 2).SplitStatus(kind, channel);
  EXPECT_EQ(kind, 0xF2);
  EXPECT_EQ(channel, 0x55) << "a system status leaves the channel alone";
  EXPECT_TRUE(ML::CShortMessage(0xEF, 0, 0).IsChannelMessage());
  EXPECT_FALSE(ML::CShortMessage(0xF1, 0, 0).IsChannelMessage());
}

// Accepted bytes need F0 first, F7 last, at least one byte between them, and no inner byte with
// the high bit set. A refused Assign leaves the default F0 00 F7.
TEST(LongMessageTest, AssignAcceptsOnlyWellFormedExclusiveMessages) {
  const struct {
    Bytes bytes;
    bool accepted;
    // clang-format off
  } cases[] = {
      {{0xF0, 0x7F, 0xF7}, true},
      {{0xF0, 0xF7}, false},
      {{0xF0, 0x01, 0x80, 0xF7}, false},
      {{0xF0, 0x43, 0x10, 0xF7}, true},
      {{0xF0, 0x43, 0x10, 0x00}, false},
      {{0x90, 0x43, 0xF7}, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    ML::CLongMessage message;
    EXPECT_EQ(message.Assign(c.bytes), c.accepted) << Hex(c.bytes);
    EXPECT_EQ(Hex(message), c.accepted ? Hex(c.bytes) : "F0 00 F7") << Hex(c.bytes);
  }
}

TEST(LongMessageTest, DataAndIdentityFields) {
  ML::CLongMessage message;
  // Data goes between the byte at index 1, which defaults to 00, and the closing F7.
  message.SetData({1, 2, 3});
  EXPECT_EQ(Hex(message), "F0 00 01 02 03 F7");
  EXPECT_EQ(Hex(message.GetData()), "01 02 03");
  EXPECT_EQ(message.GetDataSize(), 3);
  message.SetDeviceId(0x10);
  EXPECT_EQ(message.GetDeviceId(), 0x10);

  // Byte 1 is the manufacturer id and bytes 3 and 4 are the sub ids. Identity data runs from index
  // 6 up to F7 and splits into a family code, a family number and a software revision of two, two
  // and four bytes.
  const ML::CLongMessage reply(Bytes{0xF0, 0x7E, 0x10, 0x06, 0x02, 0x41, 0x6A, 0x02, 0x03, 0x04,
                                     0x05, 0x06, 0x07, 0x08, 0xF7});
  EXPECT_EQ(reply.GetManufacturerId(), 0x7E);
  EXPECT_EQ(reply.GetSubId1(), 0x06);
  EXPECT_EQ(reply.GetSubId2(), 0x02);
  EXPECT_EQ(Hex(reply.GetIdentityData()), "6A 02 03 04 05 06 07 08");
  EXPECT_EQ(Hex(reply.GetIdentityFamilyCode()), "6A 02");
  EXPECT_EQ(Hex(reply.GetIdentityFamilyNumber()), "03 04");
  EXPECT_EQ(Hex(reply.GetIdentitySoftwareRevision()), "05 06 07 08");
  // The model id depends on the second family byte: 6A 02 yields 00 00 6A, while 6A 00 below
  // yields just 6A.
  Bytes modelId;
  reply.GetIdentityModelId(modelId);
  EXPECT_EQ(Hex(modelId), "00 00 6A");

  ML::CLongMessage single(Bytes{0xF0, 0x7E, 0x10, 0x06, 0x02, 0x41, 0x6A, 0x00, 0xF7});
  modelId.clear();
  single.GetIdentityModelId(modelId);
  EXPECT_EQ(Hex(modelId), "6A");

  // Fixed positions on a message too short for them read nothing rather than past the end.
  const ML::CLongMessage tiny(Bytes{0xF0, 0xF7});
  EXPECT_EQ(tiny.GetSubId2(), 0);
  EXPECT_TRUE(tiny.GetIdentityData().empty());
  EXPECT_EQ(tiny.GetDataSize(), 0);
}

TEST(OrvaneMessageTest, ComposesFieldsInPlaceWithTheChecksum) {
  // A default message is F0 41 7F 42 12 F7. With address and data empty, UpdateChecksum adds no
  // byte and GetChecksum reads 0xFF.
  ML::COrvaneMessage message;
  EXPECT_EQ(Hex(message), "F0 41 7F 42 12 F7");
  message.UpdateChecksum();
  EXPECT_EQ(Hex(message), "F0 41 7F 42 12 F7") << "no address and no data: no checksum";
  EXPECT_EQ(message.GetChecksum(), 0xFF);

  message.SetAddress({0x40, 0x00, 0x7F});
  message.SetData({0x00});
  // The checksum brings the address, data and checksum to a multiple of 128. Here 40+00+7F+00 is
  // 191, which is 63 mod 128, and 128 minus 63 is 65, or 0x41.
  EXPECT_EQ(message.ComputeChecksum(), 0x41);
  message.UpdateChecksum();
  EXPECT_EQ(Hex(message), "F0 41 7F 42 12 40 00 7F 00 41 F7");
  EXPECT_EQ(message.GetChecksum(), 0x41);

  ML::COrvaneMessage shifted;
  shifted.SetModelId({0x00, 0x00, 0x6A});
  EXPECT_EQ(Hex(shifted), "F0 41 7F 00 00 6A 12 F7");
  // With the three-byte model id the command sits at offset 6, and the empty address, data and
  // checksum fields all start at 7.
  EXPECT_EQ(shifted.FieldOf(ML::COrvaneMessageField::Command).offset, 6);
  for (auto f : {ML::COrvaneMessageField::Address, ML::COrvaneMessageField::Data,
                 ML::COrvaneMessageField::Checksum})
    EXPECT_EQ(shifted.FieldOf(f).offset, 7);

  // Empty model ids and commands are ignored, an empty address empties the field.
  shifted.SetModelId({});
  shifted.SetCommand({});
  // 0x80 is not a 7-bit byte, and the hex below shows the manufacturer staying 41.
  shifted.SetManufacturerId(0x80);
  EXPECT_EQ(Hex(shifted), "F0 41 7F 00 00 6A 12 F7");
  shifted.SetManufacturerId(0x43);
  shifted.SetCommand(ML::COrvaneMessage::GetRequestCommand());
  shifted.SetDeviceId(0x10);
  shifted.SetAddress({1, 2});
  shifted.SetData({3});
  shifted.UpdateChecksum();
  shifted.SetAddress({});
  shifted.UpdateChecksum();
  // With the address emptied, the checksum covers only the data byte 03, and 128 minus 3 is 0x7D.
  EXPECT_EQ(Hex(shifted), "F0 43 10 00 00 6A 11 03 7D F7");
}

TEST(OrvaneMessageTest, ParseSplitsFields) {
  ML::COrvaneMessage message;
  // Here Parse reads 00 00 6A as the model id, 12 as the command, four address bytes, 05 as data
  // and 71 as the checksum. The sum 1+2+3+4+5 is 15, and 128 minus 15 is 0x71.
  ASSERT_TRUE(message.Parse(
      {0xF0, 0x41, 0x10, 0x00, 0x00, 0x6A, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x71, 0xF7}, 4));
  EXPECT_EQ(message.GetDeviceId(), 0x10);
  EXPECT_EQ(Hex(message.GetModelId()), "00 00 6A");
  EXPECT_EQ(Hex(message.GetCommand()), "12");
  EXPECT_EQ(Hex(message.GetAddress()), "01 02 03 04");
  EXPECT_EQ(Hex(message.GetData()), "05");
  EXPECT_EQ(message.GetChecksum(), 0x71);
  EXPECT_EQ(message.ComputeChecksum(), 0x71);

  // A parsed message is changed like a composed one.
  message.SetData({0x06, 0x07});
  // The new data moves the checksum: 1+2+3+4+6+7 is 23, and 128 minus 23 is 0x69.
  message.UpdateChecksum();
  EXPECT_EQ(Hex(message), "F0 41 10 00 00 6A 12 01 02 03 04 06 07 69 F7");

  // Parse fails when the high-bit byte 82 is inside, when F7 is missing, or when the four-byte
  // address runs onto F7 or the checksum. With address size 0, one byte after the command fills no
  // field and the checksum reads 0xFF, while two bytes give one data byte and a checksum.
  const struct {
    Bytes bytes;
    int32_t addressSize;
    bool ok;
    int32_t dataSize;
    unsigned char checksum;
    // clang-format off
  } cases[] = {
      {{0xF0, 0x41, 0x10, 0x00, 0x00, 0x00, 0xF7}, 4, false, 0, 0},  // no model byte
      {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x01, 0x02, 0x03, 0xF7}, 4, false, 0, 0},  // address reaches F7
      {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x01, 0x02, 0x03, 0x04, 0xF7}, 4, false, 0, 0},  // onto checksum
      {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x01, 0x02, 0x03, 0x04, 0x77, 0xF7}, 4, true, 0, 0x77},
      {{0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}, 0, true, 0, 0xFF},
      {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x05, 0xF7}, 0, true, 0, 0xFF},  // stray byte, no field
      {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x05, 0x7B, 0xF7}, 0, true, 1, 0x7B},
      {{0xF0, 0x41, 0x10, 0x42, 0xF7}, 4, false, 0, 0},                // truncated
      {{0xF0, 0x41, 0x10, 0x42, 0x00, 0x00, 0xF7}, 0, false, 0, 0},    // no command byte
      {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x71}, 4, false, 0, 0},  // no F7
      {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x01, 0x82, 0x03, 0x04, 0x05, 0x71, 0xF7}, 4, false, 0, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    ML::COrvaneMessage parsed;
    EXPECT_EQ(parsed.Parse(c.bytes, c.addressSize), c.ok) << Hex(c.bytes);
    if (!c.ok) continue;
    EXPECT_EQ(parsed.GetDataSize(), c.dataSize) << Hex(c.bytes);
    EXPECT_EQ(parsed.GetChecksum(), c.checksum) << Hex(c.bytes);
  }
}

// A short message dumps as one row with a trailing space. A long message dumps its full row, then
// F0 alone, the column header, the inner bytes in rows, and F7 on the last line.
TEST(MessageDumpTest, LinesUpBytesUnderTheColumnHeader) {
  const std::string header = "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F\n";
  GT::CTextOutString out;
  ML::CMessage(Bytes{0x90, 0x3C}).Dump(out);
  EXPECT_EQ(out, "90 3C \n");

  const Bytes eleven{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
  out.clear();
  ML::CLongMessage(eleven).Dump(out);
  EXPECT_EQ(out, "F0 41 10 42 12 40 00 7F 00 41 F7 \nF0\n" + header +
                     "41 10 42 12 40 00 7F 00 41 \nF7\n");

  // 17 bytes: the inner 15 fill the first row exactly, no empty line follows.
  Bytes seventeen(17, 0x01);
  seventeen.front() = 0xF0;
  seventeen.back() = 0xF7;
  out.clear();
  ML::CLongMessage(seventeen).Dump(out);
  std::string row;
  for (int i = 0; i < 15; ++i) row += "01 ";
  EXPECT_EQ(out.substr(out.find(header) + header.size()), row + "\nF7\n");

  // Sixteen bytes leave 14 inner ones, so the row is one cell shorter than the 15-byte row above.
  Bytes sixteen(seventeen.begin() + 1, seventeen.end());
  sixteen.front() = 0xF0;
  out.clear();
  ML::CLongMessage(sixteen).Dump(out);
  EXPECT_EQ(out.substr(out.find(header) + header.size()), row.substr(3) + "\nF7\n");

  // A maker message: data starts in the column of the address's low nibble.
  ML::COrvaneMessage message;
  message.SetDeviceId(0x10);
  message.SetAddress({0x40, 0x00, 0x0E});
  message.SetData({0x01, 0x02, 0x03});
  // 40+0E+01+02+03 is 84, and 128 minus 84 is 44, or 0x2C.
  message.UpdateChecksum();
  out.clear();
  message.Dump(out);
  // The address ends in 0E, so data starts at column +E after fourteen blank three-character cells
  // (42 spaces). 01 and 02 fill +E and +F, 03 wraps to a new row, and the checksum and F7 close
  // the dump.
  EXPECT_EQ(out,
            "F0 41 10 42 12 40 00 0E 01 02 03 2C F7 \n"
            "F0 41 10 42 12 \n" +
                header + "40 00 0E \n" + std::string(42, ' ') + "01 02 \n03 \n2C F7\n");
}

}  // namespace
