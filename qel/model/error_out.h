#pragma once
// User-facing errors: CQelErrorOut shows a text at once in the application's message dialog;
// CQelBufferedErrorOut holds one text until the module's periodic service flushes it, so that
// an operation's message box opens after the operation. Both are used on the UI thread only.
#include <string>

#include "toolkit/text_out.h"

namespace GT {
class CTextCodeTable;
}

// The application's message dialog; the application installs it at start. Without one the
// text goes to the monitor output.
class IQelMessageDialog {
 public:
  virtual ~IQelMessageDialog() = default;
  // buttons 0: a single OK button; icon 2: warning. Returns when the user closes it.
  virtual void Show(const std::string& text, int buttons, int icon) = 0;
};

// The message code table the framework's numbered messages come from (not owned); null: every
// code has the empty text.
void SetQelMessageTable(const GT::CTextCodeTable* table);
// The text of `code` in the table's current column.
std::string GetQelMessageText(int code);
// The text of a key name in the table's current column; empty for a name the table lacks.
std::string GetQelMessageTextByName(const std::string& name);

// Message codes of this subsystem.
enum QelTextCode {
  CodeReadSmfMessage = 1,
  CodeReadFileError = 2,
  CodeWriteFileError = 3,
  CodeManualFileName = 12,
  CodeManualOpenError = 13,
  CodeBrowserOpenError = 14,
};

class CQelErrorOut : public GT::ATextOut {
 public:
  static CQelErrorOut& GetInstance();
  static void ReportText(const std::string& text);
  static void ReportMessage(int code);
  static void SetMessageDialog(IQelMessageDialog* dialog);

  void WriteText(const std::string& text) override;

 private:
  CQelErrorOut() = default;
};

class CQelBufferedErrorOut : public GT::ATextOut {
 public:
  enum Mode { ModeFirstWins = 0, ModeLatestWins = 1 };

  static CQelBufferedErrorOut& GetInstance();
  static void ReportText(const std::string& text);
  static void ReportMessage(int code);
  // Shows the held text, if any, through CQelErrorOut; the text is taken out first.
  static void Flush();

  void WriteText(const std::string& text) override;
  void SetMode(int mode) { m_mode = mode; }
  int GetMode() const { return m_mode; }
  const std::string& GetHeldText() const { return m_held; }

 private:
  CQelBufferedErrorOut() = default;
  int m_mode = ModeLatestWins;
  std::string m_held;
};
