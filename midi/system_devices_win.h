#pragma once
// The system's MIDI devices over winmm. The thin wrappers own a handle or a header and answer
// every system call as true (MMSYSERR_NOERROR) or false through a result reporter; the devices
// build the input ring and the spaced long sends on them.
//
// Threads: opening, closing and sending on the UI thread; the input callback on the driver's
// thread, where it touches only the ring's producer side, the headers and their indexes.
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "midi/device.h"
#include "toolkit/timer.h"

namespace ML {

class AMMReporter {
 public:
  virtual ~AMMReporter() = default;
  // True for MMSYSERR_NOERROR; writes nothing, so the caller knows a failure only as false.
  virtual bool Check(MMRESULT result) { return result == MMSYSERR_NOERROR; }
};

AMMReporter& GetMidiInReporter();
AMMReporter& GetMidiOutReporter();

// The system calls the devices make, and the clock they wait on. Tests put a driver stand-in
// here (there is no MIDI hardware under test); everything else leaves the system's.
struct WinmmCalls {
  decltype(&::midiInGetNumDevs) inGetNumDevs = &::midiInGetNumDevs;
  decltype(&::midiInGetDevCapsA) inGetDevCaps = &::midiInGetDevCapsA;
  decltype(&::midiInOpen) inOpen = &::midiInOpen;
  decltype(&::midiInClose) inClose = &::midiInClose;
  decltype(&::midiInAddBuffer) inAddBuffer = &::midiInAddBuffer;
  decltype(&::midiInPrepareHeader) inPrepareHeader = &::midiInPrepareHeader;
  decltype(&::midiInUnprepareHeader) inUnprepareHeader = &::midiInUnprepareHeader;
  decltype(&::midiInStart) inStart = &::midiInStart;
  decltype(&::midiInStop) inStop = &::midiInStop;
  decltype(&::midiInReset) inReset = &::midiInReset;
  decltype(&::midiInGetID) inGetId = &::midiInGetID;
  decltype(&::midiOutGetNumDevs) outGetNumDevs = &::midiOutGetNumDevs;
  decltype(&::midiOutGetDevCapsA) outGetDevCaps = &::midiOutGetDevCapsA;
  decltype(&::midiOutOpen) outOpen = &::midiOutOpen;
  decltype(&::midiOutClose) outClose = &::midiOutClose;
  decltype(&::midiOutShortMsg) outShortMsg = &::midiOutShortMsg;
  decltype(&::midiOutLongMsg) outLongMsg = &::midiOutLongMsg;
  decltype(&::midiOutPrepareHeader) outPrepareHeader = &::midiOutPrepareHeader;
  decltype(&::midiOutUnprepareHeader) outUnprepareHeader = &::midiOutUnprepareHeader;
  decltype(&::midiOutReset) outReset = &::midiOutReset;
  decltype(&::midiOutGetID) outGetId = &::midiOutGetID;
  uint32_t (*tickCount)() = &GT::GetTickCount;
  void (*sleep)(uint32_t milliseconds) = &GT::Sleep;
};
// The process-wide calls; replaced only while no device is in use.
WinmmCalls& Winmm();

// A header with its own buffer; the header's data pointer refers to the buffer.
class CMmMidiHdr : public MIDIHDR {
 public:
  CMmMidiHdr() : MIDIHDR{} {}
  virtual ~CMmMidiHdr() = default;
  CMmMidiHdr(const CMmMidiHdr&) = delete;
  CMmMidiHdr& operator=(const CMmMidiHdr&) = delete;

  void SetBufferSize(size_t size);
  void SetBytes(const Bytes& bytes);
  // The recorded part of the buffer; `out` keeps its capacity when it is large enough.
  void CopyRecorded(Bytes& out) const;
  bool IsPrepared() const { return (dwFlags & MHDR_PREPARED) != 0; }
  bool IsDone() const { return (dwFlags & MHDR_DONE) != 0; }

 private:
  void Reset(size_t size);
  std::unique_ptr<char[]> m_buffer;
};

class CMmIn {
 public:
  virtual ~CMmIn() { Close(); }
  // The first device of that exact name; false when none matches or the open fails.
  bool OpenByName(const std::string& name, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
  bool Close();  // true also without a handle; the handle is forgotten either way
  bool AddBuffer(MIDIHDR& header);
  bool PrepareHeader(MIDIHDR& header);
  bool UnprepareHeader(MIDIHDR& header);
  bool Start();
  bool Stop();
  bool Reset();
  bool GetId(UINT& id);
  // The device still exists.
  bool IsValid();
  bool HasHandle() const { return m_handle != nullptr; }

  static bool GetDevCaps(UINT index, MIDIINCAPSA& caps);
  static std::vector<std::string> GetDeviceNames();

 private:
  HMIDIIN m_handle = nullptr;
};

// Without a handle there is nothing to do: sending, preparing, resetting and closing answer
// true; only the queries fail.
class CMmOut {
 public:
  virtual ~CMmOut() { Close(); }
  bool OpenByName(const std::string& name, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
  bool Close();
  bool ShortMsg(DWORD word);
  bool LongMsg(MIDIHDR& header);
  bool PrepareHeader(MIDIHDR& header);
  bool UnprepareHeader(MIDIHDR& header);
  bool Reset();
  bool GetId(UINT& id);
  bool IsValid();
  bool HasHandle() const { return m_handle != nullptr; }

  static bool GetDevCaps(UINT index, MIDIOUTCAPSA& caps);
  static std::vector<std::string> GetDeviceNames();

 private:
  HMIDIOUT m_handle = nullptr;
};

class CInDeviceX : public AInDevice {
 public:
  static constexpr int32_t kHeaderCount = 1024;
  static constexpr int32_t kQueuedHeaders = 256;

  explicit CInDeviceX(std::string name);
  ~CInDeviceX() override;

  // Starts the poll timer, opens the device, queues a quarter of the headers and starts it;
  // a failure undoes what was done.
  bool Open() override;
  // Stops receiving, lets the driver return its headers, unprepares them and closes.
  bool Close() override;
  bool Reopen() override;
  bool IsOpen() override { return m_in.IsValid(); }

  static void CALLBACK MidiInProc(HMIDIIN handle, UINT message, DWORD_PTR instance,
                                  DWORD_PTR parameter1, DWORD_PTR parameter2);

 private:
  bool AddNextHeader();
  void StoreShortData(DWORD_PTR word);
  void TakeReturnedHeader(bool store);

  CMmIn m_in;
  std::unique_ptr<CMmMidiHdr[]> m_headers;
  std::atomic<int32_t> m_add{0};
  std::atomic<int32_t> m_return{0};
  std::atomic<bool> m_receiving{false};
};

class COutDeviceX : public AOutDevice {
 public:
  explicit COutDeviceX(std::string name);
  ~COutDeviceX() override;

  bool Open() override;
  bool Close() override;
  bool Reopen() override;
  bool IsOpen() override { return m_out.IsValid(); }
  // False when the filter refuses the message, the device is not open, or the driver fails it.
  bool HandleBytes(const Bytes& bytes) override;
  // Below 10000: the gap in ms between the starts of two long messages; from 10000 on, that
  // much above 10000 after the previous message's time on the wire at 3125 bytes a second.
  void SetLongMessageInterval(int32_t milliseconds) override { m_interval = milliseconds; }

 private:
  bool SendShortMessage(DWORD word) { return m_out.ShortMsg(word); }
  bool SendLongMessage(const Bytes& bytes);
  bool WaitDone(const CMmMidiHdr& header) const;
  void ReleaseAbandoned();

  CMmOut m_out;
  GT::CTickTimer m_gap;
  int32_t m_interval = 0;
  // Headers the driver did not return in time; kept until it does, never freed under it.
  std::vector<std::unique_ptr<CMmMidiHdr>> m_abandoned;
};

}  // namespace ML
