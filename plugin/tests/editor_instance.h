#pragma once
// One started instance of the product with its editor in our host's editor mode, for the
// editor's GUI tests: the instance's model, the host's automation records and its sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/application_module_b.h"
#include "plugin/vst2/vst2_processor.h"
#include "qel/model/buffer_object.h"
#include "qel/model/monitor_out.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "qel/view/single_value_control.h"
#include "qel/view/view_object.h"
#include "tools/vsthost/editor_host.h"
#include "tools/vsthost/plugin_host.h"

// The product's module for a suite's instances in this process, with the script folder, its own
// data folder and the controls' clock; and the module let go again.
inline void BeginEditorSuite(const std::string& scripts, const std::string& data,
                             uint32_t (*clock)()) {
  CModuleB::GetInstance().SetFolders(scripts, data, data);
  CVst2Processor::SetModule(&CModuleB::GetInstance());
  QelSetControlClock(clock);
}
inline void EndEditorSuite() {
  QelSetControlClock(nullptr);
  CVst2Processor::SetModule(nullptr);
  CModuleB::GetInstance().SetFolders("", "", "");
}

struct CEditorInstance {
  // Colours of the pictures (tools/gen_pictures.cpp): the knob's rim and an unlit white key.
  static constexpr uint32_t kKnobRim = 0x9AA4B0, kWhiteKey = 0xF2F2EE;

  VstHost::PluginHost m_host;
  VstHost::EditorHost m_editor{m_host};

  // Starts the product's instance through its entry (a line of its monitor fails the test),
  // puts main in the layout at the zoom, opens the editor and waits until main shows its knobs
  // and keys. False without an instance.
  bool StartAndOpen(int32_t layout, int32_t zoom) {
    std::string error;
    EXPECT_TRUE(m_host.LoadEntry(&CVst2Processor::PluginMain, error)) << error;
    GT::CTextOutString monitor;
    SetMonitorTextOut(&monitor);
    EXPECT_TRUE(m_host.Start({48000.0, 256}, error)) << error;
    SetMonitorTextOut(nullptr);
    EXPECT_EQ(static_cast<const std::string&>(monitor), "");
    if (!m_host.Effect() || !System()) return false;
    Set("vm.vs.panelSize", layout);
    Set("vm.vs.zoom", zoom);
    EXPECT_TRUE(m_editor.Open(error)) << error;
    EXPECT_TRUE(m_editor.PumpUntil([&] {
      const VstHost::Image image = m_editor.Capture();
      return image.Count(kKnobRim) > 0 && image.Count(kWhiteKey) > 0;
    })) << "layout "
        << layout << " zoom " << zoom;
    return true;
  }

  CVst2Processor& Processor() { return *static_cast<CVst2Processor*>(m_host.Effect()->object); }
  CQelSystemObject* System() { return Processor().Instance(); }
  CQelRootPanel* Main() {
    return static_cast<CQelViewObject*>(System()->viewObject)->FindRootPanel("main");
  }
  CQelValue* Value(const std::string& name) {
    CQelValue* value = nullptr;
    return System()->bufferObject->FindValue(name, value) ? value : nullptr;
  }
  // A completed edit, as a panel makes it.
  void Set(const char* name, int32_t number) {
    CQelBufferObject& model = *System()->bufferObject;
    model.SetValueNumber(Value(name), number, true);
    model.UpdateViews();
    model.FlushChanges();
  }
  // The host's records for one parameter.
  std::vector<VstHost::AutomationRecord> Automation(int32_t index) const {
    std::vector<VstHost::AutomationRecord> out;
    for (const VstHost::AutomationRecord& r : m_host.Automation())
      if (r.index == index) out.push_back(r);
    return out;
  }
  // Until the host has heard the end of a gesture on the parameter.
  bool PumpUntilEnded(int32_t index) {
    return m_editor.PumpUntil([&] {
      const auto records = Automation(index);
      return !records.empty() && records.back().kind == VstHost::AutomationRecord::kEndEdit;
    });
  }
  // The loudest sample of `blocks` blocks of 256 frames, both channels.
  float Peak(int blocks) {
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b) {
      m_host.ProcessBlock(outputs, 256, nullptr, 120.0, 0.0);
      for (float v : left) peak = std::max(peak, std::fabs(v));
      for (float v : right) peak = std::max(peak, std::fabs(v));
    }
    return peak;
  }
};
