// The data files that ship beside the script: the message table and the version resource texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/file_bytes.h"
#include "toolkit/text_code_table.h"

namespace {

using TestSupport::ReadFileBytes;

// The message keys the application binds, with their codes.
const std::map<std::string, int> kMessageKeys = {{"CodeAskSaveMessage", 0},
                                                 {"CodeReadSmfMessage", 1},
                                                 {"CodeReadFileError", 2},
                                                 {"CodeWriteFileError", 3},
                                                 {"CodeConnectTargetError", 4},
                                                 {"CodeMidiDeviceError", 5},
                                                 {"CodeMidiReconnectMessage", 6},
                                                 {"CodeUpdateViewMessage", 11},
                                                 {"CodeManualFileName", 12},
                                                 {"CodeManualOpenError", 13},
                                                 {"CodeBrowserOpenError", 14},
                                                 {"CodeSendPatchesMessage", 19},
                                                 {"CodeGetPatchesMessage", 20},
                                                 {"CodeExolinkSendMessage", 21},
                                                 {"CodeExolinkGetMessage", 22},
                                                 {"CodeExolinkUpdateMessage", 23},
                                                 {"CodeExolinkInvalidFileError", 24},
                                                 {"CodeExolinkInvalidPacketError", 25},
                                                 {"CodeExolinkConnectTargetError", 26},
                                                 {"CodeExolinkDeviceVersionError", 27},
                                                 {"CodeExolinkDeviceSlotError", 28},
                                                 {"CodeExolinkModelError", 29},
                                                 {"CodeExolinkOtherSlotError", 30},
                                                 {"CodeExolinkConfirmMessage", 31},
                                                 {"CodeExolinkRestrictedMessage", 32},
                                                 {"CodeExolinkOtherModelMessage", 34},
                                                 {"CodeExolinkAlreadyMessage", 35},
                                                 {"CodeExolinkDeviceUnavailableError", 36},
                                                 {"CodeRenamePatchBankError", 37},
                                                 {"CodeDeletePatchBankMessage", 38},
                                                 {"CodeContentStoreUrl", 39},
                                                 {"CodeOrvaneDepotUrl", 40},
                                                 {"CodeOrvaneZoriMicrositeUrl", 41},
                                                 {"CodeOrvaneZoriUrl", 42},
                                                 {"CodeTarvo2DownloadUrl", 43},
                                                 {"CodeTarvo2mDownloadUrl", 44},
                                                 {"CodeOstral5DownloadUrl", 45},
                                                 {"CodeExoLinkSoftSynthUrl", 46}};

// Strips leading and trailing ASCII whitespace. A line of whitespace only becomes empty, which the
// message reader then skips as blank.
std::string Trim(const std::string& s) {
  const char* space = " \t\n\v\f\r";
  const size_t b = s.find_first_not_of(space);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(space) - b + 1);
}

bool IsUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the count of continuation bytes: below 0x80 none, 110xxxxx one, 1110xxxx
    // two, 11110xxx three. Any other lead, such as a stray continuation byte, fails.
    const int extra = c < 0x80         ? 0
                      : (c >> 5) == 6  ? 1
                      : (c >> 4) == 14 ? 2
                      : (c >> 3) == 30 ? 3
                                       : -1;
    // Fails when the continuation bytes would run past the end. Adding one for a plain byte keeps
    // this test from rejecting it. For example, a two-byte lead as the only byte gives 0 + 1 >= 1
    // and returns false.
    if (extra < 0 || i + extra >= s.size() + (extra == 0)) return false;
    // Every continuation byte must have the form 10xxxxxx.
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += 1 + extra;
  }
  return true;
}

// Reads the table the way the message table loader does: signature, trimmed lines, comments,
// records of key, first column, second column; unknown key lines are passed over (and listed
// here, because a mistyped key silently loses its message).
struct MessageTable {
  // Texts keyed by message code, one map per column: index 0 for the first text of a record, index
  // 1 for the second.
  std::map<int, std::string> m_texts[2];
  std::vector<std::string> m_unknownKeys;

  explicit MessageTable(std::string file) {
    // A leading UTF-8 byte order mark is dropped before any line is read.
    if (file.compare(0, 3, "\xEF\xBB\xBF") == 0) file.erase(0, 3);
    std::istringstream in(file);
    std::string line;
    // The column variable holds the parser state. At -1 it waits for a key line, at 0 it expects
    // the first text and at 1 the second; after the second text it waits for the next key again.
    int code = -1, column = -1;
    while (std::getline(in, line)) {
      line = Trim(line);
      // Comments and blank lines are skipped in every state, including between the two texts of
      // one record.
      if (line.empty() || line.compare(0, 2, "//") == 0) continue;
      if (column < 0) {
        const auto it = kMessageKeys.find(line);
        if (it == kMessageKeys.end()) {
          m_unknownKeys.push_back(line);
          continue;
        }
        code = it->second;
        column = 0;
        continue;
      }
      // Each literal backslash-n becomes a newline, after trimming, so only the ends of the whole
      // text lose their spaces.
      for (size_t at; (at = line.find("\\n")) != std::string::npos;) line.replace(at, 2, "\n");
      m_texts[column][code] = line;
      // A record whose second text never arrives leaves the second map without that code.
      column = column == 0 ? 1 : -1;
    }
  }
};

// Counts printf-style conversions, taking a doubled percent sign as a literal, so "100%% of %d"
// counts 1.
int CountPlaceholders(const std::string& text) {
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '%') {
      if (i + 1 < text.size() && text[i + 1] == '%') {
        ++i;
        continue;
      }
      ++count;
    }
  return count;
}

}  // namespace

TEST(ProductMessageTable, EveryKeyHasBothColumns) {
  // The data directory comes from a build-time macro joined to the relative path as adjacent
  // string literals.
  const std::string path = VELTRA_DATA_DIR "/Script/TextCodeTable.dat";
  const std::string file = ReadFileBytes(path);
  // An empty read stops the test before anything is parsed.
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(IsUtf8(file));
  const MessageTable scan(file);
  // The failure message is streamed only when the expectation fails, so front() is reached only
  // when the list has an entry.
  EXPECT_TRUE(scan.m_unknownKeys.empty()) << scan.m_unknownKeys.front();

  GT::CTextCodeTable table;
  // The product loader reads the same file with the same key map, and its texts are checked
  // against the scan below.
  ASSERT_TRUE(table.Load(path, kMessageKeys));
  for (const auto& [key, code] : kMessageKeys) {
    for (int column = 0; column < 2; ++column) {
      const std::string& text = table.GetText(column, code);
      ASSERT_FALSE(text.empty()) << key << " column " << column;
      if (column == 0) {
        EXPECT_EQ(text, scan.m_texts[0].at(code)) << key;  // English is plain ASCII
      }
      // A text that is a key name would have been read as the next record's key.
      EXPECT_EQ(kMessageKeys.count(text), 0u) << key;
      // Code 30 is the one message that carries a number, so it needs exactly one placeholder and
      // that placeholder must be %d. Every other text must hold none.
      if (code == 30) {
        EXPECT_EQ(CountPlaceholders(text), 1) << key;
        EXPECT_NE(text.find("%d"), std::string::npos) << key;
      } else {
        EXPECT_EQ(CountPlaceholders(text), 0) << key;
      }
      // Codes 39 and up are the URL keys of kMessageKeys, and each must start with the https
      // scheme.
      if (code >= 39) {
        EXPECT_EQ(text.compare(0, 8, "https://"), 0) << key;
      }
    }
  }
  // After SetColumn(1), lookup by name resolves the key through the same map to code 38 and reads
  // the second column.
  table.SetColumn(1);
  EXPECT_EQ(table.GetTextByName("CodeDeletePatchBankMessage"), table.GetText(1, 38));
}

TEST(ProductMessageTable, ReaderRules) {
  // The reader used above follows the loader on the cases that shape the file.
  const MessageTable table(
      "\xEF\xBB\xBF// c\nCodeNoSuchKey\nCodeReadFileError\n  Can't read.\\nTry again.  \n"
      "// between\nKann nicht lesen.\n\nCodeAskSaveMessage\nSave?\n");
  // The signature and the "// c" line are dropped and the unknown key is listed. CodeReadFileError
  // opens code 2, and the trimmed line with its escape becomes column 0. The "// between" comment
  // is skipped inside the record, and the next line fills column 1. CodeAskSaveMessage then opens
  // code 0.
  EXPECT_EQ(table.m_unknownKeys, (std::vector<std::string>{"CodeNoSuchKey"}));
  EXPECT_EQ(table.m_texts[0].at(2), "Can't read.\nTry again.");
  EXPECT_EQ(table.m_texts[1].at(2), "Kann nicht lesen.");
  EXPECT_EQ(table.m_texts[0].at(0), "Save?");
  // Input ends after code 0's first text, so column 1 has no entry for it.
  EXPECT_EQ(table.m_texts[1].count(0), 0u);
}

TEST(ProductVersionResource, TextsAndTranslation) {
  const std::string rc = ReadFileBytes(VELTRA_DATA_DIR "/version.rc");
  ASSERT_FALSE(rc.empty());
  // VALUE "Name", "text" lines of the string block.
  std::map<std::string, std::string> values;
  std::istringstream lines(rc);
  for (std::string line; std::getline(lines, line);) {
    // The scan widths 63 and 127 leave room for the terminating null in the 64- and 128-byte
    // buffers.
    char name[64], text[128];
    // Trim removes the indentation of the resource lines, and only lines where both quoted fields
    // match, giving a result of 2, are stored.
    if (std::sscanf(Trim(line).c_str(), "VALUE \"%63[^\"]\", \"%127[^\"]\"", name, text) == 2)
      values[name] = text;
  }
  EXPECT_EQ(values["ProductName"], "VELTRA-6");
  EXPECT_EQ(values["FileDescription"], "VELTRA-6");  // the application's display name
  EXPECT_EQ(values["CompanyName"], "Orvane Depot");
  EXPECT_EQ(values["FileVersion"], "1.0.9.0");
  EXPECT_EQ(values["ProductVersion"], "1.0.9.0");

  // Only the first translation is looked up, so the string block must carry its id.
  const size_t at = rc.find("VALUE \"Translation\",");
  ASSERT_NE(at, std::string::npos);
  unsigned language = 0, codePage = 0;
  // The language is read as hexadecimal and the code page as decimal.
  ASSERT_EQ(std::sscanf(rc.c_str() + at, "VALUE \"Translation\", %x, %u", &language, &codePage), 2);
  char block[32];
  // The block name is both numbers as four uppercase hex digits each, language first: language
  // 0x409 with code page 1200 gives "040904B0".
  std::snprintf(block, sizeof block, "BLOCK \"%04X%04X\"", language, codePage);
  EXPECT_NE(rc.find(block), std::string::npos) << block;
  // The binary version field is written with commas and must match the dotted version strings
  // checked above.
  EXPECT_NE(rc.find("FILEVERSION 1,0,9,0"), std::string::npos);
}
