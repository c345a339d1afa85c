#pragma once
// The engine control's reference to one simulator: every operation forwards.
// The voice arguments are the calling module's voice; the register index alone
// selects the register.
#include "engine/sim/dsp_sim.h"

class CDspSimHandle {
 public:
  explicit CDspSimHandle(CDspSim* sim) : m_sim(sim) {}

  int SelectProgram(int slot, int variant) { return m_sim->SelectProgram(slot, variant); }
  void RestartReverb(int flag) { m_sim->RestartReverb(flag); }
  void SetSampleRate(float rate) { m_sim->SetSampleRate(rate); }
  void Activate() { m_sim->Activate(); }
  void Deactivate() { m_sim->Deactivate(); }
  void SetReverbAddress(int voice, int index, int reserved, int address) {
    m_sim->SetReverbAddress(index, address);
  }
  void WriteValue(int voice, int index, float value) { m_sim->WriteValue(index, value); }
  void WriteCoefficient(int voice, int index, float value) { m_sim->WriteValue(index, value); }
  float ReadValue(int voice, int index) const { return m_sim->ReadValue(index); }
  void WriteSmoothed(int voice, int index, float value, int rampTimeIndex, int trailing = 0) {
    m_sim->WriteSmoothed(index, rampTimeIndex, value);
  }

  CDspSim* Sim() const { return m_sim; }

 private:
  CDspSim* m_sim;
};
