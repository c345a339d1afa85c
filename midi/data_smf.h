#pragma once
// Parameter data as a standard MIDI file: one track of the exclusive data-set messages that the
// instance's output ports would send for the named structs, each followed by the time its
// transmission takes; and the way back, feeding a file's exclusive events to the instance's MIDI
// input as if a device had sent them.
//
// Threads: the UI thread.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "midi/message_handler.h"
#include "midi/smf.h"

class CQelBufferObject;
class CQelMidiIn;
class CQelSystemObject;

namespace GT {
class IProgress;
}

// Also the device that the structs' output ports send to while a file is saved.
class CQelDataSmfWriter : public ML::ASmfWriter, public ML::IMessageHandler {
 public:
  // A struct name that does not resolve, a struct whose root has no output port, or a write that
  // fails gives false.
  bool Save(std::ostream& stream, CQelBufferObject& buffers, const std::vector<std::string>& names);
  int32_t WriteBytes(int32_t position, const ML::Bytes& bytes) override;
  // One data set from an output port: written as an exclusive event when it is one complete
  // exclusive message.
  bool HandleBytes(const ML::Bytes& bytes) override;

  const ML::Bytes& GetImage() const { return m_image; }

 private:
  ML::Bytes m_image;
  int32_t m_delta = 0;
};

class CQelDataSmfReader : public ML::ASmfReader {
 public:
  // Files longer than this show the progress while they are read.
  static constexpr int32_t kProgressThreshold = 16383;

  // Reads the stream whole and feeds its exclusive events to the first MIDI input of the
  // instance one of whose root structs holds the struct `name`; then updates the views and
  // completes the edit. False without such an input, for a stream that cannot be read or longer
  // than a file position can address, or a file that does not parse (the data sets before the
  // fault are taken).
  bool Load(std::istream& stream, CQelSystemObject& object, const std::string& name);
  bool OnSysEx(int32_t delta, const ML::CLongMessage& message) override;
  ML::Bytes ReadBytes(int32_t position, int32_t count) override;

  // Not owned; null shows nothing. The window side installs the application's progress bar.
  static void SetProgress(GT::IProgress* progress);
  // Also receives every exclusive message of a load; not owned.
  void SetSecondHandler(ML::IMessageHandler* handler) { m_second = handler; }

 private:
  CQelMidiIn* m_input = nullptr;
  ML::IMessageHandler* m_second = nullptr;
  ML::Bytes m_image;
  bool m_progressShown = false;
};
