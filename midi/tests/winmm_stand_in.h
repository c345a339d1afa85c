/*
 * Install resets the single Driver record and points every entry of the ML::Winmm() call table at
 * a function here; Uninstall puts back a default call table. The functions share that record.
 * Opening the input stores the device's callback and instance, which Receive and the input reset
 * use to return buffers as a driver would, while added buffers wait in queued, oldest first.
 * Output records each send with the clock's current tick. Tick and Wait make the clock, with Wait
 * advancing it instead of sleeping, and tests read the record's fields to see what the devices
 * did.
 */
#pragma once
// A MIDI driver stand-in behind ML::Winmm(): one input and one output device that record what
// the devices hand them, return input buffers the way a driver does, and a clock that moves only
// when the code under test waits. Install() for a test, Uninstall() after it.
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "midi/message.h"
#include "midi/system_devices_win.h"

namespace WinmmStandIn {

inline const char kIn[] = "Stand-in In";
inline const char kOut[] = "Stand-in Out";

struct Sent {
  ML::Bytes bytes;
  uint32_t tick;
};

struct Driver {
  // The clock starts at 1000, not zero, so a send at the start reads as tick 1000.
  uint32_t now = 1000;
  // The sum of all waits, so a test can measure how long the code under test waited.
  uint32_t slept = 0;
  // Input.
  bool inOpen = false, started = false;
  DWORD_PTR callback = 0, instance = 0;
  std::deque<MIDIHDR*> queued;  // buffers the device gave, in order
  std::vector<MIDIHDR*> added;  // every buffer given, in order
  // Goes up on each input prepare and down on each unprepare, so zero after a close means every
  // header was unprepared.
  int prepared = 0;
  // Output.
  bool outOpen = false;
  bool completes = true;  // a long message is done as soon as it is handed over
  MMRESULT longResult = MMSYSERR_NOERROR;
  std::vector<Sent> sent;
  // Long sends taken while completes is false; they get MHDR_DONE only from the output reset.
  std::vector<MIDIHDR*> held;
  int outPrepared = 0, resets = 0;
};

inline Driver& State() {
  // One record for the whole process, which Install resets by assignment.
  static Driver driver;
  return driver;
}

// Fixed handle values handed out by the opens; nothing here dereferences them.
const auto kInHandle = reinterpret_cast<HMIDIIN>(0x1234);
const auto kOutHandle = reinterpret_cast<HMIDIOUT>(0x5678);

inline void Call(UINT message, MIDIHDR* header) {
  Driver& d = State();
  // Calls the callback stored by the last input open with its instance, the header address as the
  // first parameter and zero as the second.
  reinterpret_cast<void(CALLBACK*)(HMIDIIN, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)>(d.callback)(
      kInHandle, message, d.instance, reinterpret_cast<DWORD_PTR>(header), 0);
}

// The driver receives an exclusive message: it fills the oldest queued buffers in turn and
// returns each full one, and the last, through the callback. False when no buffer was queued.
inline bool Receive(const ML::Bytes& bytes, UINT message = MIM_LONGDATA) {
  Driver& d = State();
  size_t at = 0;
  // A do loop, so even an empty message takes one buffer. A 600-byte message with 512-byte buffers
  // fills one with 512, returns it, then puts 88 in the next.
  do {
    if (d.queued.empty()) return false;
    MIDIHDR* header = d.queued.front();
    d.queued.pop_front();
    const size_t n = std::min<size_t>(bytes.size() - at, header->dwBufferLength);
    std::memcpy(header->lpData, bytes.data() + at, n);
    header->dwBytesRecorded = static_cast<DWORD>(n);
    header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    at += n;
    // Every piece goes back with the same message, so MIM_LONGERROR reaches the device for each
    // buffer.
    Call(message, header);
  } while (at < bytes.size());
  return true;
}

inline UINT WINAPI InCount() { return 1; }
inline UINT WINAPI OutCount() { return 1; }
inline MMRESULT WINAPI InCaps(UINT_PTR index, LPMIDIINCAPSA caps, UINT) {
  if (index != 0) return MMSYSERR_BADDEVICEID;
  *caps = MIDIINCAPSA{};
  std::strcpy(caps->szPname, kIn);
  return MMSYSERR_NOERROR;
}
inline MMRESULT WINAPI OutCaps(UINT_PTR index, LPMIDIOUTCAPSA caps, UINT) {
  if (index != 0) return MMSYSERR_BADDEVICEID;
  *caps = MIDIOUTCAPSA{};
  std::strcpy(caps->szPname, kOut);
  return MMSYSERR_NOERROR;
}
inline MMRESULT WINAPI InOpen(LPHMIDIIN handle, UINT, DWORD_PTR callback, DWORD_PTR instance,
                              DWORD) {
  Driver& d = State();
  d.inOpen = true;
  d.callback = callback;
  d.instance = instance;
  *handle = kInHandle;
  return MMSYSERR_NOERROR;
}
inline MMRESULT WINAPI InClose(HMIDIIN) {
  State().inOpen = false;
  // The close counts even when it fails: buffers still queued give MIDIERR_STILLPLAYING, so a
  // device must reset first to close without an error.
  return State().queued.empty() ? MMSYSERR_NOERROR : MIDIERR_STILLPLAYING;
}
inline MMRESULT WINAPI InAdd(HMIDIIN, LPMIDIHDR header, UINT) {
  if (!(header->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
  // Queued again, with DONE cleared, INQUEUE set and the address recorded in both lists.
  header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
  State().queued.push_back(header);
  State().added.push_back(header);
  return MMSYSERR_NOERROR;
}
inline MMRESULT WINAPI InPrepare(HMIDIIN, LPMIDIHDR header, UINT) {
  header->dwFlags |= MHDR_PREPARED;
  ++State().prepared;
  return MMSYSERR_NOERROR;
}
inline MMRESULT WINAPI InUnprepare(HMIDIIN, LPMIDIHDR header, UINT) {
  // A header the driver still holds cannot be unprepared, which forces a reset before the headers
  // are released.
  if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
  header->dwFlags &= ~MHDR_PREPARED;
  --State().prepared;
  return MMSYSERR_NOERROR;
}
inline MMRESULT WINAPI InStart(HMIDIIN) {
  State().started = true;
  return MMSYSERR_NOERROR;
}
inline MMRESULT WINAPI InStop(HMIDIIN) {
  State().started = false;
  return MMSYSERR_NOERROR;
}
// A reset hands every queued buffer back, empty, in order.
inline MMRESULT WINAPI InReset(HMIDIIN) {
  Driver& d = State();
  while (!d.queued.empty()) {
    MIDIHDR* header = d.queued.front();
    d.queued.pop_front();
    header->dwBytesRecorded = 0;
    header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    Call(MIM_LONGDATA, header);
  }
  return MMSYSERR_NOERROR;
}
inline MMRESULT WINAPI InId(HMIDIIN, LPUINT id) {
  if (!State().inOpen) return MMSYSERR_INVALHANDLE;
  *id = 0;
  return MMSYSERR_NOERROR;
}
inline MMRESULT WINAPI OutOpen(LPHMIDIOUT handle, UINT, DWORD_PTR, DWORD_PTR, DWORD) {
  State().outOpen = true;
  *handle = kOutHandle;
  return MMSYSERR_NOERROR;
}
inline MMRESULT WINAPI OutClose(HMIDIOUT) {
  State().outOpen = false;
  return MMSYSERR_NOERROR;
}
inline MMRESULT WINAPI OutShort(HMIDIOUT, DWORD word) {
  Driver& d = State();
  // Low byte first, so 0x403C90 is recorded as 90 3C 40.
  d.sent.push_back({{static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                     static_cast<uint8_t>(word >> 16)},
                    d.now});
  return MMSYSERR_NOERROR;
}
inline MMRESULT WINAPI OutLong(HMIDIOUT, LPMIDIHDR header, UINT) {
  Driver& d = State();
  if (!(header->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
  // A set failure is returned before anything is recorded, so a refused send never appears in
  // sent.
  if (d.longResult != MMSYSERR_NOERROR) return d.longResult;
  const auto* bytes = reinterpret_cast<const uint8_t*>(header->lpData);
  // Records dwBufferLength bytes, the whole buffer.
  d.sent.push_back({ML::Bytes(bytes, bytes + header->dwBufferLength), d.now});
  if (d.completes)
    header->dwFlags |= MHDR_DONE;
  else
    d.held.push_back(header);
  return MMSYSERR_NOERROR;
}
inline MMRESULT WINAPI OutPrepare(HMIDIOUT, LPMIDIHDR header, UINT) {
  header->dwFlags |= MHDR_PREPARED;
  ++State().outPrepared;
  return MMSYSERR_NOERROR;
}
inline MMRESULT WINAPI OutUnprepare(HMIDIOUT, LPMIDIHDR header, UINT) {
  header->dwFlags &= ~MHDR_PREPARED;
  --State().outPrepared;
  return MMSYSERR_NOERROR;
}
// A reset gives back every message still being sent.
inline MMRESULT WINAPI OutReset(HMIDIOUT) {
  Driver& d = State();
  ++d.resets;
  for (MIDIHDR* header : d.held) header->dwFlags |= MHDR_DONE;
  d.held.clear();
  return MMSYSERR_NOERROR;
}
inline MMRESULT WINAPI OutId(HMIDIOUT, LPUINT id) {
  if (!State().outOpen) return MMSYSERR_INVALHANDLE;
  *id = 0;
  return MMSYSERR_NOERROR;
}
inline uint32_t Tick() { return State().now; }
inline void Wait(uint32_t milliseconds) {
  // Advances the clock instead of sleeping, so a 10 ms wait costs the test nothing.
  State().now += milliseconds;
  State().slept += milliseconds;
}

inline void Install() {
  // The record is reset first, so each installed test starts from the initial driver state.
  State() = Driver{};
  ML::WinmmCalls& c = ML::Winmm();
  c.inGetNumDevs = &InCount;
  c.inGetDevCaps = &InCaps;
  c.inOpen = &InOpen;
  c.inClose = &InClose;
  c.inAddBuffer = &InAdd;
  c.inPrepareHeader = &InPrepare;
  c.inUnprepareHeader = &InUnprepare;
  c.inStart = &InStart;
  c.inStop = &InStop;
  c.inReset = &InReset;
  c.inGetId = &InId;
  c.outGetNumDevs = &OutCount;
  c.outGetDevCaps = &OutCaps;
  c.outOpen = &OutOpen;
  c.outClose = &OutClose;
  c.outShortMsg = &OutShort;
  c.outLongMsg = &OutLong;
  c.outPrepareHeader = &OutPrepare;
  c.outUnprepareHeader = &OutUnprepare;
  c.outReset = &OutReset;
  c.outGetId = &OutId;
  c.tickCount = &Tick;
  c.sleep = &Wait;
}

inline void Uninstall() { ML::Winmm() = ML::WinmmCalls{}; }

}  // namespace WinmmStandIn
