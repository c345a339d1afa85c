/*
 * Implements the winmm wrappers and the devices built on them. Every system call goes through the
 * one call table from Winmm(), and its result is judged by the input or output reporter.
 * CInDeviceX keeps 1024 prepared input headers, queues 256 of them at open, and in the driver
 * callback takes each returned header back in queue order, copies what it recorded into a store
 * slot and queues the next one. Short input messages are unpacked into three bytes. COutDeviceX
 * sends short messages as packed words and each long message through a fresh header, spacing the
 * sends with a tick timer and keeping any header the driver does not hand back.
 */
#include "midi/system_devices_win.h"

#include <algorithm>
#include <cstring>

#include "midi/device_factory.h"
#include "midi/message.h"

namespace ML {

// A function-local static: built on first use and shared by every input wrapper; the default Check
// answers true only for MMSYSERR_NOERROR.
AMMReporter& GetMidiInReporter() {
  static AMMReporter reporter;
  return reporter;
}

AMMReporter& GetMidiOutReporter() {
  static AMMReporter reporter;
  return reporter;
}

// Tests swap entries in this one table; every wrapper call and every wait reads it at the moment
// of the call.
WinmmCalls& Winmm() {
  static WinmmCalls calls;
  return calls;
}

namespace {

bool InOk(MMRESULT result) { return GetMidiInReporter().Check(result); }
bool OutOk(MMRESULT result) { return GetMidiOutReporter().Check(result); }

constexpr size_t kBufferBytes = 512;
// The settle time gives the driver time to return its headers after a reset. WaitDone checks up to
// 50 times with 10 ms sleeps between, so it gives up after 49 sleeps, about 490 ms.
constexpr uint32_t kSettleMilliseconds = 100;
constexpr int kDoneChecks = 50;
constexpr uint32_t kDoneCheckMilliseconds = 10;

// szPname holds at most 31 characters and its terminator.
std::string ProductName(const char (&name)[MAXPNAMELEN]) {
  // strnlen stops at MAXPNAMELEN, so a name that fills the array without a terminator is still
  // read only within it.
  return std::string(name, strnlen(name, MAXPNAMELEN));
}

}  // namespace

// CMmMidiHdr

void CMmMidiHdr::Reset(size_t size) {
  // A zero size still allocates one zeroed byte so lpData is never null, while dwBufferLength
  // keeps the true size, 0.
  m_buffer.reset(new char[size == 0 ? 1 : size]());
  MIDIHDR& header = *this;
  // Assigning a fresh MIDIHDR clears dwFlags, so the header reads as neither prepared nor done
  // afterwards.
  header = MIDIHDR{};
  lpData = m_buffer.get();
  dwBufferLength = static_cast<DWORD>(size);
  dwUser = reinterpret_cast<DWORD_PTR>(m_buffer.get());
}

void CMmMidiHdr::SetBufferSize(size_t size) { Reset(size); }

void CMmMidiHdr::SetBytes(const Bytes& bytes) {
  Reset(bytes.size());
  if (!bytes.empty()) std::memcpy(m_buffer.get(), bytes.data(), bytes.size());
}

void CMmMidiHdr::CopyRecorded(Bytes& out) const {
  // The copy is capped at the buffer length even if the recorded count claims more.
  const size_t n = std::min<size_t>(dwBytesRecorded, dwBufferLength);
  const auto* bytes = reinterpret_cast<const unsigned char*>(lpData);
  out.assign(bytes, bytes + n);
}

// CMmIn

bool CMmIn::GetDevCaps(UINT index, MIDIINCAPSA& caps) {
  return InOk(Winmm().inGetDevCaps(index, &caps, sizeof(caps)));
}

std::vector<std::string> CMmIn::GetDeviceNames() {
  std::vector<std::string> names;
  const UINT count = Winmm().inGetNumDevs();
  for (UINT i = 0; i < count; ++i) {
    MIDIINCAPSA caps{};
    // A device whose caps query fails is skipped, so a position in this list need not equal the
    // device index.
    if (GetDevCaps(i, caps)) names.push_back(ProductName(caps.szPname));
  }
  return names;
}

bool CMmIn::OpenByName(const std::string& name, DWORD_PTR callback, DWORD_PTR instance,
                       DWORD flags) {
  const UINT count = Winmm().inGetNumDevs();
  for (UINT i = 0; i < count; ++i) {
    MIDIINCAPSA caps{};
    // The first device of that name wins; a later device with the same name is never opened, even
    // when opening the first one fails.
    if (!GetDevCaps(i, caps) || ProductName(caps.szPname) != name) continue;
    HMIDIIN handle = nullptr;
    if (!InOk(Winmm().inOpen(&handle, i, callback, instance, flags))) return false;
    m_handle = handle;
    return true;
  }
  return false;
}

bool CMmIn::Close() {
  if (!m_handle) return true;
  // The handle is cleared before closing, so the wrapper has no handle afterwards even if the
  // close fails.
  HMIDIIN handle = m_handle;
  m_handle = nullptr;
  return InOk(Winmm().inClose(handle));
}

bool CMmIn::AddBuffer(MIDIHDR& header) {
  // Without a handle these input calls answer false and make no system call, unlike the output
  // wrapper's.
  return m_handle && InOk(Winmm().inAddBuffer(m_handle, &header, sizeof(MIDIHDR)));
}

bool CMmIn::PrepareHeader(MIDIHDR& header) {
  return m_handle && InOk(Winmm().inPrepareHeader(m_handle, &header, sizeof(MIDIHDR)));
}

bool CMmIn::UnprepareHeader(MIDIHDR& header) {
  return m_handle && InOk(Winmm().inUnprepareHeader(m_handle, &header, sizeof(MIDIHDR)));
}

bool CMmIn::Start() { return m_handle && InOk(Winmm().inStart(m_handle)); }
bool CMmIn::Stop() { return m_handle && InOk(Winmm().inStop(m_handle)); }
bool CMmIn::Reset() { return m_handle && InOk(Winmm().inReset(m_handle)); }
bool CMmIn::GetId(UINT& id) { return m_handle && InOk(Winmm().inGetId(m_handle, &id)); }

bool CMmIn::IsValid() {
  UINT id = 0;
  MIDIINCAPSA caps{};
  return GetId(id) && GetDevCaps(id, caps);
}

// CMmOut

bool CMmOut::GetDevCaps(UINT index, MIDIOUTCAPSA& caps) {
  return OutOk(Winmm().outGetDevCaps(index, &caps, sizeof(caps)));
}

std::vector<std::string> CMmOut::GetDeviceNames() {
  std::vector<std::string> names;
  const UINT count = Winmm().outGetNumDevs();
  for (UINT i = 0; i < count; ++i) {
    MIDIOUTCAPSA caps{};
    if (GetDevCaps(i, caps)) names.push_back(ProductName(caps.szPname));
  }
  return names;
}

bool CMmOut::OpenByName(const std::string& name, DWORD_PTR callback, DWORD_PTR instance,
                        DWORD flags) {
  const UINT count = Winmm().outGetNumDevs();
  for (UINT i = 0; i < count; ++i) {
    MIDIOUTCAPSA caps{};
    if (!GetDevCaps(i, caps) || ProductName(caps.szPname) != name) continue;
    HMIDIOUT handle = nullptr;
    if (!OutOk(Winmm().outOpen(&handle, i, callback, instance, flags))) return false;
    m_handle = handle;
    return true;
  }
  return false;
}

bool CMmOut::Close() {
  if (!m_handle) return true;
  HMIDIOUT handle = m_handle;
  m_handle = nullptr;
  return OutOk(Winmm().outClose(handle));
}

bool CMmOut::ShortMsg(DWORD word) {
  return !m_handle || OutOk(Winmm().outShortMsg(m_handle, word));
}

bool CMmOut::LongMsg(MIDIHDR& header) {
  return !m_handle || OutOk(Winmm().outLongMsg(m_handle, &header, sizeof(MIDIHDR)));
}

bool CMmOut::PrepareHeader(MIDIHDR& header) {
  return !m_handle || OutOk(Winmm().outPrepareHeader(m_handle, &header, sizeof(MIDIHDR)));
}

bool CMmOut::UnprepareHeader(MIDIHDR& header) {
  return !m_handle || OutOk(Winmm().outUnprepareHeader(m_handle, &header, sizeof(MIDIHDR)));
}

bool CMmOut::Reset() { return !m_handle || OutOk(Winmm().outReset(m_handle)); }
bool CMmOut::GetId(UINT& id) { return m_handle && OutOk(Winmm().outGetId(m_handle, &id)); }

bool CMmOut::IsValid() {
  UINT id = 0;
  MIDIOUTCAPSA caps{};
  return GetId(id) && GetDevCaps(id, caps);
}

// CInDeviceX

CInDeviceX::CInDeviceX(std::string name)
    : AInDevice(std::move(name)), m_headers(new CMmMidiHdr[kHeaderCount]) {
  // Each header gets its 512-byte buffer once; the same buffers are reused for every open.
  for (int32_t i = 0; i < kHeaderCount; ++i) m_headers[i].SetBufferSize(kBufferBytes);
}

CInDeviceX::~CInDeviceX() { Close(); }

bool CInDeviceX::Open() {
  if (!AInDevice::Open()) return false;
  bool ok = m_in.OpenByName(m_name, reinterpret_cast<DWORD_PTR>(&CInDeviceX::MidiInProc),
                            reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
  if (ok) {
    // Receiving is enabled before any header is queued so that AddNextHeader accepts them; the
    // callback may run as soon as buffers are queued.
    m_receiving.store(true, std::memory_order_release);
    // The `ok &&` conditions stop at the first failure, and the Close below undoes whatever part
    // succeeded.
    for (int32_t i = 0; ok && i < kHeaderCount; ++i) ok = m_in.PrepareHeader(m_headers[i]);
    // This queues 256 of the 1024 headers and moves m_add forward by 256.
    for (int32_t i = 0; ok && i < kQueuedHeaders; ++i) ok = AddNextHeader();
    ok = ok && m_in.Start();
  }
  if (!ok) Close();
  return ok;
}

bool CInDeviceX::Close() {
  AInDevice::Close();
  // With receiving cleared, the callback's AddNextHeader refuses, so headers the reset hands back
  // are not queued again.
  m_receiving.store(false, std::memory_order_release);
  if (!m_in.HasHandle()) return true;
  m_in.Stop();
  m_in.Reset();  // the driver hands back every queued header through the callback
  // This waits for the callback to take back the returned headers before they are unprepared.
  Winmm().sleep(kSettleMilliseconds);
  for (int32_t i = 0; i < kHeaderCount; ++i)
    if (m_headers[i].IsPrepared()) m_in.UnprepareHeader(m_headers[i]);
  m_in.Close();
  return true;
}

bool CInDeviceX::Reopen() {
  if (IsOpen()) return true;
  Close();
  return Open();
}

bool CInDeviceX::AddNextHeader() {
  if (!m_receiving.load(std::memory_order_acquire)) return false;
  const int32_t i = m_add.load(std::memory_order_relaxed);
  // The index wraps at kHeaderCount, so after 1023 comes 0. It is stored with release so the
  // callback's TakeReturnedHeader sees the new index.
  m_add.store((i + 1) % kHeaderCount, std::memory_order_release);
  CMmMidiHdr& header = m_headers[i];
  if (!header.IsPrepared()) return false;
  // The recorded count is cleared so a stale count from the header's last use is never copied.
  header.dwBytesRecorded = 0;
  return m_in.AddBuffer(header);
}

void CInDeviceX::StoreShortData(DWORD_PTR word) {
  Bytes* slot = BeginStore();
  if (!slot) return;  // full: the newest message is dropped
  // The low byte is the status, followed by two data bytes. For example, 0x00403C90 becomes 90 3C
  // 40. Three bytes are stored even for a two-byte message.
  const unsigned char bytes[3] = {static_cast<unsigned char>(word & 0xFF),
                                  static_cast<unsigned char>((word >> 8) & 0xFF),
                                  static_cast<unsigned char>((word >> 16) & 0xFF)};
  slot->assign(bytes, bytes + 3);
  PublishStore();
}

void CInDeviceX::TakeReturnedHeader(bool store) {
  const int32_t i = m_return.load(std::memory_order_relaxed);
  // Headers come back in the order they were queued, so m_return trails m_add; when the two are
  // equal, nothing is queued.
  if (i == m_add.load(std::memory_order_acquire)) return;  // none outstanding
  m_return.store((i + 1) % kHeaderCount, std::memory_order_release);
  const CMmMidiHdr& header = m_headers[i];
  // For a long error (store false), or when nothing was recorded, the header is only passed over.
  if (!store || header.dwBytesRecorded == 0) return;
  Bytes* slot = BeginStore();
  if (!slot) return;
  header.CopyRecorded(*slot);
  PublishStore();
}

void CALLBACK CInDeviceX::MidiInProc(HMIDIIN, UINT message, DWORD_PTR instance,
                                     DWORD_PTR parameter1, DWORD_PTR) {
  // The instance is the `this` that Open passed to OpenByName.
  auto* device = reinterpret_cast<CInDeviceX*>(instance);
  if (!device) return;
  switch (message) {
    case MIM_DATA: device->StoreShortData(parameter1); break;
    case MIM_LONGDATA:
    case MIM_LONGERROR:
      device->TakeReturnedHeader(message == MIM_LONGDATA);
      // Each returned header is replaced by another, keeping the count of queued headers steady
      // while receiving.
      device->AddNextHeader();
      break;
    default: break;
  }
}

// COutDeviceX

COutDeviceX::COutDeviceX(std::string name) : AOutDevice(std::move(name)) {
  // The gap timer starts at construction; every long send waits on whatever part of its duration
  // remains.
  m_gap.m_start = static_cast<int32_t>(Winmm().tickCount());
}

COutDeviceX::~COutDeviceX() { Close(); }

// No callback is given; completion is found by polling the header's done flag.
bool COutDeviceX::Open() { return m_out.OpenByName(m_name, 0, 0, CALLBACK_NULL); }

bool COutDeviceX::Close() {
  if (!m_out.HasHandle()) return true;
  // The reset makes the driver return buffers it holds, so that after the wait ReleaseAbandoned
  // can free those now done.
  m_out.Reset();
  Winmm().sleep(kSettleMilliseconds);
  ReleaseAbandoned();
  m_out.Close();
  return true;
}

bool COutDeviceX::Reopen() {
  if (IsOpen()) return true;
  Close();
  return Open();
}

bool COutDeviceX::HandleBytes(const Bytes& bytes) {
  if (!AOutDevice::HandleBytes(bytes)) return false;
  // IsOpen asks the system each time, so a device that has been removed fails here.
  if (!IsOpen()) return false;
  if (IsShortMessage(bytes)) {
    return SendShortMessage(CShortMessage(bytes).ToPackedWord());
  }
  return SendLongMessage(bytes);
}

bool COutDeviceX::WaitDone(const CMmMidiHdr& header) const {
  for (int check = 1;; ++check) {
    if (header.IsDone()) return true;
    if (check == kDoneChecks) return false;
    Winmm().sleep(kDoneCheckMilliseconds);
  }
}

bool COutDeviceX::SendLongMessage(const Bytes& bytes) {
  auto header = std::make_unique<CMmMidiHdr>();
  header->SetBytes(bytes);
  if (!m_out.PrepareHeader(*header)) return false;
  const int32_t remaining = m_gap.GetRemainingAt(Winmm().tickCount());
  if (remaining > 0) Winmm().sleep(static_cast<uint32_t>(remaining));
  // For example, an interval of 10050 with 312 bytes gives 50 + 312000 / 3125 = 50 + 99 = 149 ms.
  // An interval of 200 gives 200 ms between starts.
  m_gap.m_duration = m_interval < 10000
                         ? m_interval
                         : (m_interval - 10000) + static_cast<int32_t>(bytes.size()) * 1000 / 3125;
  // The start is taken just before the send, so the gap runs from the start of this message.
  m_gap.m_start = static_cast<int32_t>(Winmm().tickCount());
  if (!m_out.LongMsg(*header)) {
    m_out.UnprepareHeader(*header);
    return false;
  }
  // In the normal path the result of the unprepare is the answer.
  if (WaitDone(*header)) return m_out.UnprepareHeader(*header);
  // The driver still holds the buffer: take the message back and free the header only once
  // the driver has returned it.
  m_out.Reset();
  if (WaitDone(*header))
    m_out.UnprepareHeader(*header);
  else
    m_abandoned.push_back(std::move(header));
  // After a timeout the answer is false even when the reset recovered the header.
  return false;
}

void COutDeviceX::ReleaseAbandoned() {
  // Called after a reset and the settling wait, when the driver has returned what it held.
  for (auto& header : m_abandoned)
    if (header->IsDone()) m_out.UnprepareHeader(*header);
  // The same done test as the loop above, so exactly the headers just unprepared are freed; the
  // rest stay for a later close.
  m_abandoned.erase(
      std::remove_if(m_abandoned.begin(), m_abandoned.end(),
                     [](const std::unique_ptr<CMmMidiHdr>& h) { return h->IsDone(); }),
      m_abandoned.end());
}

// The factory over these devices.

std::vector<std::string> CDeviceFactory::GetInputNames() { return CMmIn::GetDeviceNames(); }
std::vector<std::string> CDeviceFactory::GetOutputNames() { return CMmOut::GetDeviceNames(); }

std::unique_ptr<AInDevice> CDeviceFactory::NewInDevice(const std::string& name) {
  // The device is only constructed here; it is not opened.
  return std::make_unique<CInDeviceX>(name);
}

std::unique_ptr<AOutDevice> CDeviceFactory::NewOutDevice(const std::string& name) {
  return std::make_unique<COutDeviceX>(name);
}

}  // namespace ML
