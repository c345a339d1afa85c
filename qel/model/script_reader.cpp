/*
 * Tokenizes the script one character at a time, counting lines as it goes. ReadRawTag finds the
 * next tag and skips text outside tags, XML declarations and comments. ReadTag applies the
 * target-suffix rule on top of it. ReadBody consumes the body of the tag that ReadRawTag returned
 * last, so it must follow that call. Input that ends inside a tag, a comment or a body records a
 * failure message, and only the first one is kept.
 */
#include "qel/model/script_reader.h"

#include <cstdio>

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& text, const char* suffix) {
  const std::string s(suffix);
  return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// Tag texts in messages stop at a character of code 0, as a printf "%s" would.
std::string Printable(const std::string& tag) { return tag.substr(0, tag.find('\0')); }

}  // namespace

CQelScriptReader::CQelScriptReader(std::istream& stream, int firstLine)
    : m_stream(stream), m_line(firstLine) {
  // This buffer is reused for every body that ReadTag skips.
  m_scratch.reserve(4096);
}

const std::set<std::string>& CQelScriptReader::GetAcceptedSuffixes() {
  static const std::set<std::string> suffixes = {"win", "win-pi", "pi", "vst2", "kpx", "_dsp"};
  return suffixes;
}

int CQelScriptReader::Get() {
  // Once the stream has ended it is never read again, so every later call returns EOF.
  if (m_ended) return EOF;
  const int c = m_stream.get();
  if (c == EOF) {
    m_ended = true;
    return EOF;
  }
  if (c == '\n') ++m_line;
  return c;
}

void CQelScriptReader::Fail(const char* what, const std::string& tag, int line) {
  if (!m_failure.empty()) return;  // the first failure says where the input broke off
  char lineText[16];
  std::snprintf(lineText, sizeof lineText, "%d", line);
  m_failure =
      std::string(what) + " <" + Printable(tag) + "> from line " + lineText + " is not closed";
}

std::string& CQelScriptReader::ReadRawTag(std::string& out) {
  for (;;) {
    out.clear();
    if (m_ended) {
      m_lastRawTag.clear();
      return out;
    }
    int c;
    // Text between tags is discarded.
    while ((c = Get()) != EOF && c != '<') {
    }
    if (c == EOF) {
      m_lastRawTag.clear();
      return out;
    }
    // The line of the '<' is kept for the failure message.
    const int line = m_line;
    bool cut = false;
    while ((c = Get()) != EOF && c != '>') out.push_back(static_cast<char>(c));
    if (c == EOF) cut = true;
    if (!cut && StartsWith(out, "?xml")) continue;
    if (StartsWith(out, "!--")) {
      // A '>' inside a comment does not end it: reading goes on until the collected text ends with
      // "--". For example, "<!-- a > b -->" takes two rounds.
      while (!cut && !EndsWith(out, "--")) {
        while ((c = Get()) != EOF && c != '>') out.push_back(static_cast<char>(c));
        if (c == EOF) cut = true;
      }
      if (!cut) continue;
    }
    if (cut) {
      // The tag never ends: it equals no tag name, and the reading fails.
      Fail(StartsWith(out, "!--") ? "comment" : "tag", out, line);
      out.push_back('\0');
    }
    // The raw tag is kept with its suffix so that ReadBody can find the matching closing tag.
    m_lastRawTag = out;
    return out;
  }
}

std::string& CQelScriptReader::ReadTag(std::string& out) {
  for (;;) {
    ReadRawTag(out);
    // Only the text after the first '-' is tested. "panel-vst2" reads as "panel", while for
    // "panel-mac" or "a-b-win" the whole body is skipped and the next tag is read.
    const size_t dash = out.find('-');
    if (dash == std::string::npos) return out;
    if (GetAcceptedSuffixes().count(out.substr(dash + 1))) {
      out.erase(dash);
      return out;
    }
    ReadBody(m_scratch);
    m_scratch.clear();
  }
}

std::string& CQelScriptReader::ReadBody(std::string& out) {
  out.clear();
  const std::string tag = m_lastRawTag;
  // Both texts come from the raw tag, so "<panel-vst2>" closes only at "</panel-vst2>".
  const std::string opening = "<" + tag + ">";
  const std::string closing = "</" + tag + ">";
  const int line = m_line;
  // Depth counts nested elements with the same tag, so an inner closing tag does not end the body
  // early.
  int depth = 0;
  std::string tagText;
  for (;;) {
    int c = Get();
    if (c == EOF) {
      // An element that is never closed would swallow the rest of the script.
      Fail("element", tag, line);
      out.push_back('\0');
      return out;
    }
    if (c != '<') {
      out.push_back(static_cast<char>(c));
      continue;
    }
    tagText.assign(1, '<');
    while ((c = Get()) != EOF) {
      tagText.push_back(static_cast<char>(c));
      if (c == '>') break;
    }
    if (c == EOF) {
      Fail("element", tag, line);
      return out;
    }
    if (tagText == closing) {
      if (depth == 0) return out;
      --depth;
      out += tagText;
    } else if (tagText == opening) {
      ++depth;
      out += tagText;
    } else if (StartsWith(tagText, "<!--")) {
      while (!EndsWith(tagText, "-->")) {
        c = Get();
        if (c == EOF) {
          Fail("element", tag, line);
          return out;
        }
        tagText.push_back(static_cast<char>(c));
      }
    } else {
      out += tagText;
    }
  }
}
