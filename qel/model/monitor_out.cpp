/*
 * Keeps the installed monitor sink in an atomic pointer and falls back to a standard-error writer,
 * built on first use, while none is installed.
 */
#include "qel/model/monitor_out.h"

#include <atomic>
#include <cstdio>

namespace {

class CStdErrTextOut : public GT::ATextOut {
 public:
  void WriteText(const std::string& text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
};

std::atomic<GT::ITextOut*> g_sink{nullptr};

}  // namespace

GT::ITextOut& GetMonitorTextOut() {
  if (GT::ITextOut* sink = g_sink.load()) return *sink;
  static CStdErrTextOut fallback;
  return fallback;
}

void SetMonitorTextOut(GT::ITextOut* sink) { g_sink.store(sink); }
