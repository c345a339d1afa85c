/*
 * The writer builds a whole file in m_image. Save writes the header and opens a track, then makes
 * each named struct's output port send to the writer alone, so that its data sets arrive in
 * HandleBytes; each one is written as an exclusive event and sets the delay before the next. The
 * reader reads the stream whole into m_image and serves the parser's reads from it through
 * ReadBytes. OnSysEx passes each exclusive event to the chosen input and to an optional second
 * handler.
 */
#include "midi/data_smf.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "midi/midi_port.h"
#include "qel/model/buffer_object.h"
#include "qel/model/error_out.h"
#include "qel/model/struct.h"
#include "qel/model/system_object.h"
#include "qel/model/wait_cursor.h"
#include "toolkit/progress.h"

namespace {

// Shared by all readers; it is used only while a Load has set m_progressShown.
GT::IProgress* g_progress = nullptr;

}  // namespace

// Writer

bool CQelDataSmfWriter::Save(std::ostream& stream, CQelBufferObject& buffers,
                             const std::vector<std::string>& names) {
  CQelWaitCursorScope wait;
  // Reset so that a second Save starts from an empty image at tick 0.
  m_image.clear();
  m_delta = 0;
  if (!WriteHeader() || !BeginTrack()) return false;
  for (const std::string& name : names) {
    CQelStruct* found = nullptr;
    // A bad name returns before any port is rerouted, but the image already holds the earlier
    // structs.
    if (!buffers.FindStruct(name, found) || !found) return false;
    const auto* root = dynamic_cast<const CQelRootStruct*>(found->GetRoot());
    CQelMidiOut* port = root ? dynamic_cast<CQelMidiOut*>(root->m_midiOutput) : nullptr;
    if (!port) return false;
    // The port sends to this writer alone while the struct sends itself.
    const std::vector<ML::IMessageHandler*> devices = port->GetDevices();
    for (ML::IMessageHandler* device : devices) port->DisconnectDevice(device);
    port->ConnectDevice(this);
    found->SendToMidi();
    port->DisconnectDevice(this);
    // The original devices are reconnected in their order, after the writer is removed.
    for (ML::IMessageHandler* device : devices) port->ConnectDevice(device);
  }
  // End of track is written at delta 0, so the gap after the last data set is not kept.
  if (!WriteMetaEvent(0, ML::CMetaEvent(ML::kMetaEndOfTrack, {})) || !EndTrack()) return false;
  Finish();
  stream.write(reinterpret_cast<const char*>(m_image.data()),
               static_cast<std::streamsize>(m_image.size()));
  return stream.good();
}

int32_t CQelDataSmfWriter::WriteBytes(int32_t position, const ML::Bytes& bytes) {
  // A negative position writes nothing and returns 0.
  if (position < 0) return 0;
  const size_t end = static_cast<size_t>(position) + bytes.size();
  // Writes past the end grow the image; writes inside it overwrite in place.
  if (m_image.size() < end) m_image.resize(end);
  std::copy(bytes.begin(), bytes.end(), m_image.begin() + position);
  return static_cast<int32_t>(bytes.size());
}

bool CQelDataSmfWriter::HandleBytes(const ML::Bytes& bytes) {
  ML::CLongMessage message;
  if (!message.Assign(bytes)) return false;
  if (!WriteSysExEvent(m_delta, message)) return false;
  // The next message waits until this one is on the wire.
  m_delta = GetSysExGapTicks(static_cast<int32_t>(message.size()));
  return true;
}

// Reader

void CQelDataSmfReader::SetProgress(GT::IProgress* progress) { g_progress = progress; }

bool CQelDataSmfReader::Load(std::istream& stream, CQelSystemObject& object,
                             const std::string& name) {
  CQelWaitCursorScope wait;
  // Cleared first, so a failed search leaves no input from an earlier load.
  m_input = nullptr;
  auto* midi = dynamic_cast<CQelMidiObject*>(object.midiObject);
  if (!midi || !object.bufferObject) return false;
  for (CQelMidiIn& input : midi->m_inputs) {
    for (CQelRootStruct* root : input.GetRootStructs()) {
      CQelStruct* found = nullptr;
      if (root && root->FindStruct(name, found) && found) {
        m_input = &input;
        break;
      }
    }
    // The inner break leaves only the root loop; this one stops the search at the first matching
    // input.
    if (m_input) break;
  }
  if (!m_input) return false;

  stream.seekg(0, std::ios::end);
  // A stream that cannot report its position gives -1, which the check below refuses.
  const std::streamoff length = stream.tellg();
  stream.seekg(0, std::ios::beg);
  // Positions in the file are 32-bit.
  if (length < 0 || length > std::numeric_limits<int32_t>::max() || !stream) return false;
  m_image.resize(static_cast<size_t>(length));
  if (!stream.read(reinterpret_cast<char*>(m_image.data()), length)) return false;

  // Only files longer than kProgressThreshold bytes show progress, and only when a bar is
  // installed.
  m_progressShown = g_progress && length > kProgressThreshold;
  if (m_progressShown) {
    g_progress->SetRange(static_cast<int>(length));
    g_progress->SetText(GetQelMessageText(CodeReadSmfMessage));
    g_progress->Begin();
  }
  const bool parsed = Read();
  if (m_progressShown) g_progress->End();
  // Cleared so that ReadBytes outside a load never touches the bar.
  m_progressShown = false;
  // Runs even when parsing fails, since the data sets before the fault are already applied.
  object.bufferObject->UpdateViews();
  object.bufferObject->FlushChanges();
  return parsed;
}

bool CQelDataSmfReader::OnSysEx(int32_t, const ML::CLongMessage& message) {
  // The delta is ignored; events are fed in file order with no timing.
  if (m_input) m_input->HandleBytes(message);
  if (m_second) m_second->HandleBytes(message);
  return true;
}

ML::Bytes CQelDataSmfReader::ReadBytes(int32_t position, int32_t count) {
  // The position is reported before the bounds check, so out-of-range reads still move the bar.
  if (m_progressShown) g_progress->SetPosition(position);
  if (position < 0 || count <= 0 || static_cast<size_t>(position) >= m_image.size()) return {};
  // A read past the end is cut short: with a 10-byte image, position 8 and count 5 give bytes 8
  // and 9.
  const size_t end =
      std::min(m_image.size(), static_cast<size_t>(position) + static_cast<size_t>(count));
  return ML::Bytes(m_image.begin() + position, m_image.begin() + static_cast<std::ptrdiff_t>(end));
}
