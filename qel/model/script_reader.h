#pragma once
// Tokenizer of the description script: tags without attributes, target suffixes, comments and
// element bodies, read one character at a time from a stream.
#include <istream>
#include <set>
#include <string>

class CQelScriptReader {
 public:
  // `firstLine` numbers the stream's first line, so that a reader over an element's body reports
  // lines of the whole script.
  explicit CQelScriptReader(std::istream& stream, int firstLine = 1);

  std::string& ReadRawTag(std::string& out);
  // The next tag's name after the suffix rule; empty at the end of the input.
  std::string& ReadTag(std::string& out);
  // The body of the element whose opening tag was read last, closing tag consumed.
  std::string& ReadBody(std::string& out);

  static const std::set<std::string>& GetAcceptedSuffixes();

  // Line of the stream that the reader has reached.
  int GetLine() const { return m_line; }

  // Set when the input ended inside a tag, a comment or an element's body: the reading that
  // produced it is incomplete. The text says which tag and from which line.
  bool HasFailed() const { return !m_failure.empty(); }
  const std::string& GetFailure() const { return m_failure; }

 private:
  int Get();  // next character, or EOF
  void Fail(const char* what, const std::string& tag, int line);

  std::istream& m_stream;
  std::string m_lastRawTag;
  std::string m_scratch;
  std::string m_failure;
  int m_line;
  bool m_ended = false;
};
