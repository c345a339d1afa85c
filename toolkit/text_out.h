#pragma once
#include <fstream>
#include <string>

namespace GT {

// A sink of text lines.
class ITextOut {
 public:
  virtual ~ITextOut() = default;
  virtual void Write(const std::string& text) {}
  virtual void Printf(const char* format, ...) {}
  virtual void Indent(int delta) {}
};

// Indents every line it is given; a concrete sink supplies WriteText.
class ATextOut : public ITextOut {
 public:
  void Write(const std::string& text) override;
  // Formats through FormatStringV, so the text is at most 508 characters.
  void Printf(const char* format, ...) override __attribute__((format(gnu_printf, 2, 3)));
  void Indent(int delta) override;
  virtual void WriteText(const std::string& text) {}

 private:
  std::string m_indent;
  bool m_atLineStart = true;
};

class CTextOutString : public std::string, public ATextOut {
 public:
  void WriteText(const std::string& text) override { append(text); }
};

class CTextOutFStream : public std::basic_ofstream<char>, public ATextOut {
 public:
  void WriteText(const std::string& text) override {
    write(text.data(), static_cast<std::streamsize>(text.size()));
  }
};

// A source of text.
class ITextIn {
 public:
  virtual ~ITextIn() = default;
  virtual std::string Read() { return std::string(); }
  virtual std::string ReadAll() { return std::string(); }
};

class ATextIn : public ITextIn {
 public:
  std::string Read() override { return OnRead(); }
  std::string ReadAll() override { return OnReadAll(); }
  virtual std::string OnRead() { return std::string(); }
  virtual std::string OnReadAll() { return std::string(); }
};

// The system clipboard's plain text, as a source and a sink. One object per
// process, used on the user-interface thread.
class CClipboard : public ATextIn, public ATextOut {
 public:
  std::string OnRead() override { return OnReadAll(); }
  std::string OnReadAll() override;
  void WriteText(const std::string& text) override;

  static ITextIn& GetTextIn();
  static ATextOut& GetTextOut();

 private:
  static CClipboard& Instance();
};

}  // namespace GT
