/*
 * Looks up numbered message texts in an installed code table and routes error texts either
 * straight to a dialog or the monitor, or into a single held slot shown later by Flush.
 */
#include "qel/model/error_out.h"

#include "qel/model/monitor_out.h"
#include "toolkit/text_code_table.h"

namespace {

const GT::CTextCodeTable* g_table = nullptr;
IQelMessageDialog* g_dialog = nullptr;

}  // namespace

void SetQelMessageTable(const GT::CTextCodeTable* table) { g_table = table; }

std::string GetQelMessageText(int code) { return g_table ? g_table->GetText(code) : std::string(); }

std::string GetQelMessageTextByName(const std::string& name) {
  return g_table ? g_table->GetTextByName(name) : std::string();
}

CQelErrorOut& CQelErrorOut::GetInstance() {
  static CQelErrorOut instance;
  return instance;
}

void CQelErrorOut::SetMessageDialog(IQelMessageDialog* dialog) { g_dialog = dialog; }

void CQelErrorOut::ReportText(const std::string& text) { GetInstance().Write(text); }

void CQelErrorOut::ReportMessage(int code) { ReportText(GetQelMessageText(code)); }

void CQelErrorOut::WriteText(const std::string& text) {
  if (g_dialog)
    g_dialog->Show(text, 0, 2);
  else
    GetMonitorTextOut().Write(text + "\n");
}

CQelBufferedErrorOut& CQelBufferedErrorOut::GetInstance() {
  static CQelBufferedErrorOut instance;
  return instance;
}

void CQelBufferedErrorOut::ReportText(const std::string& text) { GetInstance().Write(text); }

void CQelBufferedErrorOut::ReportMessage(int code) { ReportText(GetQelMessageText(code)); }

void CQelBufferedErrorOut::WriteText(const std::string& text) {
  // Latest-wins replaces the held text each time; first-wins keeps the first until a flush; any
  // other mode value drops the text.
  if (m_mode == ModeLatestWins)
    m_held = text;
  else if (m_mode == ModeFirstWins && m_held.empty())
    m_held = text;
}

void CQelBufferedErrorOut::Flush() {
  CQelBufferedErrorOut& self = GetInstance();
  if (self.m_held.empty()) return;
  // Taken out before showing, so a text reported while it is shown is held for the next flush.
  const std::string text = std::move(self.m_held);
  self.m_held.clear();
  CQelErrorOut::ReportText(text);
}
