/*
 * Builds and tears down one system object per plug-in instance from the definitions already read.
 * CreateObject fills the record in a fixed order: structs from the buffer manager, then MIDI
 * ports, then root panels. A failing step undoes the earlier steps in reverse order and returns
 * null. DestroyObject runs the same undo, views first. CreateResources forgets every definition
 * when the resources cannot be built.
 */
#include <memory>

#include "qel/model/buffer_manager.h"
#include "qel/model/monitor_out.h"
#include "qel/model/system.h"

bool CQelSystem::CreateResources() {
  if (m_resources->BuildResources()) return true;
  GetMonitorTextOut().Printf("Unable to create resource manager.\n");
  ClearDefinitions();
  return false;
}

CQelSystemObject* CQelSystem::CreateObject() {
  // The unique_ptr frees the record on each early return.
  auto object = std::make_unique<CQelSystemObject>();
  CQelBufferManager& buffers = CQelBufferManager::GetInstance();
  if (!buffers.CreateStructs(*object)) {
    GetMonitorTextOut().Printf("Unable to create buffer manager.\n");
    return nullptr;
  }
  // An uninstalled MIDI or view builder is skipped; the instance then has no ports or panels.
  if (m_midiObjects && !m_midiObjects->CreatePorts(*object)) {
    GetMonitorTextOut().Printf("Unable to create MIDI manager.\n");
    buffers.ReleaseBufferObject(*object);
    return nullptr;
  }
  if (m_viewObjects && !m_viewObjects->CreateRootPanels(*object)) {
    GetMonitorTextOut().Printf("Unable to create view manager.\n");
    if (m_midiObjects) m_midiObjects->DestroyPorts(*object);
    buffers.ReleaseBufferObject(*object);
    return nullptr;
  }
  // The caller takes the record and must hand it back to DestroyObject.
  return object.release();
}

void CQelSystem::DestroyObject(CQelSystemObject* object) {
  if (!object) return;
  // Teardown reverses creation: views, then ports, then the buffer object.
  if (m_viewObjects) m_viewObjects->RemoveViewObject(*object);
  if (m_midiObjects) m_midiObjects->DestroyPorts(*object);
  CQelBufferManager::GetInstance().ReleaseBufferObject(*object);
  delete object;
}
