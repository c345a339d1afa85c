/*
 * Test base that reads a script through the system singleton and opens instances from it. The
 * instances are destroyed again in TearDown. Remembered values go to an in-memory profile instead
 * of the real one. Value and Struct look up names in an instance's tree.
 */
#pragma once
// Instances built from a test script, with the remembered values kept in memory.
#include <map>
#include <sstream>
#include <string>

#include "model_fixture.h"
#include "qel/model/buffer_object.h"
#include "qel/model/system.h"
#include "testing/memory_profile.h"

class EditTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The profile must be set before Open, since a new instance restores its remembered values
    // from it.
    CQelBufferObject::SetProfile(&m_profile);
  }
  void TearDown() override {
    // Objects are destroyed before the profile is unset; DestroyObject also frees each record.
    for (CQelSystemObject* o : m_objects) CQelSystem::GetInstance().DestroyObject(o);
    m_objects.clear();
    CQelBufferObject::SetProfile(nullptr);
    ModelTest::TearDown();
  }
  bool ReadScript(const char* file = "edit.xml") {
    return CQelSystem::GetInstance().ReadScriptFile(std::string(VELTRA_TEST_DATA_DIR "/") + file);
  }
  bool ReadScriptText(const std::string& text) {
    std::istringstream in(text);
    return CQelSystem::GetInstance().ReadScript(in);
  }
  // A new instance of the script read; null when it cannot be built.
  CQelBufferObject* Open() {
    CQelSystemObject* o = CQelSystem::GetInstance().CreateObject();
    if (!o) return nullptr;
    m_objects.push_back(o);
    return o->bufferObject;
  }
  // The loop returns right after the erase, so the invalidated iterator is never advanced.
  void Close(CQelBufferObject* b) {
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
      if ((*it)->bufferObject == b) {
        CQelSystem::GetInstance().DestroyObject(*it);
        m_objects.erase(it);
        return;
      }
    }
  }
  // Returns null when the name is absent, since v starts as null.
  static CQelValue* Value(CQelBufferObject* b, const std::string& name) {
    CQelValue* v = nullptr;
    b->FindValue(name, v);
    return v;
  }
  static CQelStruct* Struct(CQelBufferObject* b, const std::string& name) {
    CQelStruct* s = nullptr;
    b->FindStruct(name, s);
    return s;
  }

  CMemoryProfile m_profile;
  std::vector<CQelSystemObject*> m_objects;
};
