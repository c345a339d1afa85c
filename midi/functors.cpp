/*
 * AQelBufferFunctor::Invoke splits the argument at commas and looks up each name, first as a
 * struct and then as a value, in the caller's buffer object, and passes each match to the subclass
 * hooks. The built-in hooks either go through the requester of the first matching input port, send
 * the data themselves, or send a data request through the root's output port. The manager maps
 * names to unowned functors and keeps a list of delayed calls. While RunDueCalls runs, it takes
 * that list out, so a functor can queue new calls, and CancelCalls reaches the taken calls through
 * m_running.
 */
#include "midi/functors.h"

#include <algorithm>

#include "midi/midi_manager.h"
#include "midi/midi_requester.h"
#include "qel/model/buffer_object.h"
#include "qel/model/struct.h"
#include "qel/model/wait_cursor.h"
#include "toolkit/string_ops.h"
#include "toolkit/timer.h"

namespace {

const CQelRootStruct* RootOf(const CQelBuffer& buffer) {
  return dynamic_cast<const CQelRootStruct*>(buffer.GetRoot());
}

// The requester attached to the first of the caller's input ports bound to the buffer's root.
CQelMidiRequester* FindRequester(const CQelBuffer& buffer, CQelSystemObject* caller) {
  CQelMidiObject* object = QelGetMidiObject(caller);
  const CQelRootStruct* root = RootOf(buffer);
  if (!object || !root) return nullptr;
  const std::vector<CQelMidiIn*> ports = QelFindMidiPorts(*object, root);
  if (ports.empty()) return nullptr;
  // If the port's requester is some other kind, the cast gives null and the request counts as
  // failed.
  return dynamic_cast<CQelMidiRequester*>(ports.front()->GetRequester());
}

bool SendRequest(const CQelBuffer& buffer) {
  const CQelRootStruct* root = RootOf(buffer);
  auto* port = root ? dynamic_cast<CQelMidiOut*>(root->m_midiOutput) : nullptr;
  if (!port) return false;
  const CQelAddressRange range = buffer.GetAbsoluteRange();
  // The request covers the part's whole absolute address range, from its first address for its
  // size.
  port->SendDataRequest(range.begin, range.GetSize());
  return true;
}

}  // namespace

std::string AQelBufferFunctor::Invoke(const std::string& argument, CQelSystemObject* caller) {
  CQelWaitCursorScope wait;
  CQelBufferObject* buffers = caller ? caller->bufferObject : nullptr;
  std::vector<std::string> names;
  GT::SplitCommaList(argument, names);
  for (const std::string& name : names) {
    // Without a buffer object nothing is looked up, but the answer is still "1".
    if (!buffers) break;
    CQelStruct* s = nullptr;
    // A name falls through to the value lookup when it is not a struct, and also when OnStruct
    // returns false.
    if (buffers->FindStruct(name, s) && s && OnStruct(*s, caller)) continue;
    CQelValue* value = nullptr;
    if (buffers->FindValue(name, value) && value) OnValue(*value, caller);
  }
  return "1";
}

bool FQelRequestRq1Dt1::OnStruct(CQelStruct& s, CQelSystemObject* caller) {
  CQelMidiRequester* requester = FindRequester(s, caller);
  return requester && requester->RequestTree(s, nullptr);
}

bool FQelRequestRq1Dt1::OnValue(CQelValue& value, CQelSystemObject* caller) {
  CQelMidiRequester* requester = FindRequester(value, caller);
  return requester && requester->RequestBuffer(value, nullptr);
}

bool FQelSendDt1::OnStruct(CQelStruct& s, CQelSystemObject*) { return s.SendToMidi(); }
bool FQelSendDt1::OnValue(CQelValue& value, CQelSystemObject*) { return value.SendToMidi(); }

bool FQelSendRq1::OnStruct(CQelStruct& s, CQelSystemObject*) { return SendRequest(s); }
bool FQelSendRq1::OnValue(CQelValue& value, CQelSystemObject*) { return SendRequest(value); }

CQelFunctorManager& CQelFunctorManager::GetInstance() {
  static CQelFunctorManager instance;
  return instance;
}

// When m_clock is set it replaces the system tick count, for example so a test can control time.
uint32_t CQelFunctorManager::Now() const { return m_clock ? m_clock() : GT::GetTickCount(); }

void CQelFunctorManager::RegisterBuiltIns() {
  static FQelRequestRq1Dt1 requestRq1Dt1;
  static FQelSendDt1 sendDt1;
  static FQelSendRq1 sendRq1;
  // Clearing first means calling this again also drops any functors registered since the last
  // call.
  m_functors.clear();
  Register("RequestRq1Dt1", &requestRq1Dt1);
  Register("SendDt1", &sendDt1);
  Register("SendRq1", &sendRq1);
}

bool CQelFunctorManager::Register(const std::string& name, IQelFunctor* functor) {
  return m_functors.emplace(name, functor).second;
}

std::string CQelFunctorManager::Invoke(const std::string& name, const std::string& argument,
                                       int32_t delay, CQelSystemObject* caller) {
  const auto it = m_functors.find(name);
  // A name registered with a null functor behaves like an unknown name.
  if (it == m_functors.end() || !it->second) return std::string();
  if (delay == -1) return it->second->Invoke(argument, caller);
  // Due time example: Now 1000 with delay 250 gives due 1250.
  m_pending.push_back({Now() + static_cast<uint32_t>(delay), name, it->second, argument, caller});
  return std::string();
}

void CQelFunctorManager::RunDueCalls() {
  std::vector<Call> taken;
  taken.swap(m_pending);
  // CancelCalls uses this pointer to reach calls that were taken out here while a functor is
  // running.
  m_running = &taken;
  // Wrap example: with due 0xFFFFFFF0 and Now 5, the difference is 21, which is not negative, so
  // the call runs.
  for (Call& call : taken) {
    // Compared as a difference, so a due tick just past the counter's wrap is still due.
    if (!call.functor || static_cast<int32_t>(Now() - call.due) < 0) continue;
    IQelFunctor* functor = call.functor;
    // The call is marked before it runs, so it is not kept afterwards whatever the functor does.
    call.functor = nullptr;  // done
    functor->Invoke(call.argument, call.caller);
  }
  m_running = nullptr;
  // Calls that are not due keep their place ahead of those queued meanwhile; calls whose
  // instance went away during this step are dropped.
  std::vector<Call> kept;
  for (Call& call : taken)
    if (call.functor) kept.push_back(std::move(call));
  kept.insert(kept.end(), std::make_move_iterator(m_pending.begin()),
              std::make_move_iterator(m_pending.end()));
  m_pending.swap(kept);
}

void CQelFunctorManager::CancelCalls(const CQelSystemObject* caller) {
  m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                 [caller](const Call& call) { return call.caller == caller; }),
                  m_pending.end());
  // A cancelled call that was taken out is marked by clearing its functor, so the loop skips it
  // and it is not kept.
  if (m_running)
    for (Call& call : *m_running)
      if (call.caller == caller) call.functor = nullptr;
}
