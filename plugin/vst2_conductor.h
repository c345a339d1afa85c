#pragma once
// The conductor as the VST 2.4 plug-in object embeds it.
#include "plugin/conductor.h"

class CVst2Processor;

class CVst2Conductor : public AConductor {
 public:
  explicit CVst2Conductor(CVst2Processor& owner, EngineFactory factory = nullptr)
      : AConductor(std::move(factory)), processor(owner) {}

  // While the panel holds a gesture open the host's echo of it is not taken into the model.
  void OnHostParameter(int32_t id, float value) override {
    if (!gestureOpen) AConductor::OnHostParameter(id, value);
  }

 protected:
  CVst2Processor& processor;
  bool gestureOpen = false;
};
