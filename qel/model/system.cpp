/*
 * Reads the description script into definitions and routes each one to whoever keeps that kind.
 * ReadScript pulls one tag at a time and looks it up in kElements. It parses the body as a type
 * definition (structType, panelType) or as an element definition (everything else). Struct
 * definitions go to the buffer manager's lists, and the rest go to the MIDI, view or resource
 * receiver. Each receiver pointer falls back to the built-in keeper, so a script can be read
 * before any manager is installed. The first failure prints a report to the monitor output and
 * stops the read.
 */
#include "qel/model/system.h"

#include <fstream>

#include "qel/model/buffer_manager.h"
#include "qel/model/monitor_out.h"
#include "qel/model/script_reader.h"

// Forgets everything the keeper collected while standing in for a manager, list by list.
void CQelDefinitionKeeper::ClearDefinitions() {
  midiIns.clear();
  midiOuts.clear();
  panelTypes.clear();
  panels.clear();
  bitmaps.clear();
  textWriters.clear();
  stringTables.clear();
  numberTables.clear();
}

// All three receivers start at the keeper, so none of the pointers is ever null before a manager
// is set.
CQelSystem::CQelSystem() : m_midi(&m_keeper), m_view(&m_keeper), m_resources(&m_keeper) {}

// A function-local static: built on the first call and shared by the whole process.
CQelSystem& CQelSystem::GetInstance() {
  static CQelSystem instance;
  return instance;
}

void CQelSystem::SetMidiManager(IQelMidiDefinitionReceiver* manager) {
  // Null restores the keeper, so GetMidiManager can always dereference m_midi.
  m_midi = manager ? manager : &m_keeper;
}

void CQelSystem::SetViewManager(IQelViewDefinitionReceiver* manager) {
  m_view = manager ? manager : &m_keeper;
}

void CQelSystem::SetResourceManager(IQelResourceDefinitionReceiver* manager) {
  m_resources = manager ? manager : &m_keeper;
}

// Goes through whichever resource manager is installed at call time, which may be the keeper.
const CQelIntegerTable* QelFindNumberTable(const std::string& name) {
  return CQelSystem::GetInstance().GetResourceManager().FindNumberTable(name);
}

void CQelSystem::ClearDefinitions() {
  m_view->ClearDefinitions();
  m_midi->ClearDefinitions();
  CQelBufferManager::GetInstance().Clear();
  m_resources->ClearDefinitions();
}

bool CQelSystem::ReadScriptFile(const std::string& path) {
  // A missing or unreadable file returns false without printing anything; the script is parsed
  // only once the stream opened.
  std::ifstream file(path);
  if (!file.is_open()) return false;
  return ReadScript(file);
}

namespace {

enum class Target {
  StructType,
  Struct,
  MidiStruct,
  MidiIn,
  MidiOut,
  PanelType,
  Panel,
  Bitmap,
  TextWriter,
  StringTable,
  NumberTable,
};

// One row per accepted tag: its target, and a printf format that takes the element's name when
// reading fails.
struct ElementKind {
  const char* tag;
  Target target;
  const char* failure;
};

// Tag lookup compares whole names, so "struct" and "structType" do not clash.
const ElementKind kElements[] = {
    {"structType", Target::StructType, "Unable to read structType %s.\n"},
    {"struct", Target::Struct, "Unable to read root struct %s.\n"},
    {"midiStruct", Target::MidiStruct, "Unable to read midiStruct %s.\n"},
    {"midiIn", Target::MidiIn, "Unable to read midiIn %s.\n"},
    {"midiOut", Target::MidiOut, "Unable to read midiOut %s.\n"},
    {"panelType", Target::PanelType, "Unable to read panelType %s.\n"},
    {"panel", Target::Panel, "Unable to read root panel %s.\n"},
    {"bitmap", Target::Bitmap, "Unable to read bitmap %s.\n"},
    {"textWriter", Target::TextWriter, "Unable to read text writer %s.\n"},
    {"stringTable", Target::StringTable, "Unable to read string table %s.\n"},
    {"numberTable", Target::NumberTable, "Unable to read integer table %s.\n"},
};

// Prints the reader's failure text, used when a failure comes from the reader's input rather than
// from a definition's content.
void ReportEnd(const std::string& failure) {
  GetMonitorTextOut().Printf("Unexpected end of script: %s.\n", failure.c_str());
}

}  // namespace

bool CQelSystem::ReadScript(std::istream& stream) {
  CQelBufferManager& buffers = CQelBufferManager::GetInstance();
  CQelScriptReader reader(stream);
  std::string name, body;
  for (;;) {
    // An empty name ends the loop; this happens both at the end of the input and after a reader
    // failure, which is checked after the loop.
    reader.ReadTag(name);
    if (name.empty()) break;
    // The enclosing script tags carry no definition and are passed over.
    if (name == "script" || name == "/script") continue;
    const ElementKind* kind = nullptr;
    for (const ElementKind& k : kElements)
      if (name == k.tag) kind = &k;
    if (!kind) {
      // A reader failure can surface as an unknown tag, so the reader's reason is printed before
      // the tag itself.
      if (reader.HasFailed()) ReportEnd(reader.GetFailure());
      GetMonitorTextOut().Printf("Unknown tag. : %s\n", name.c_str());
      return false;
    }
    // The body's starting line is kept so that definition errors can point into the script.
    const int bodyLine = reader.GetLine();
    reader.ReadBody(body);
    std::string failure = reader.GetFailure();
    // A failure while reading the body skips parsing and goes straight to the report.
    bool read = failure.empty();
    const bool isType = kind->target == Target::StructType || kind->target == Target::PanelType;
    // Both definitions are built on each pass, but only the one chosen by isType is filled and
    // passed on.
    CQelTypeDefinition type;
    CQelElementDefinition element;
    if (read) {
      read = isType ? CQelTypeDefinition::Read(body, type, &failure, bodyLine)
                    : element.Read(body, &failure, bodyLine);
    }
    if (!read) {
      if (!failure.empty()) ReportEnd(failure);
      // For a failed type the type's name is printed; for a failed element its type field is
      // printed.
      GetMonitorTextOut().Printf(kind->failure, (isType ? type.GetName() : element.type).c_str());
      return false;
    }
    // Definitions are moved into the buffer manager's lists; the receivers get the element or type
    // by reference. Definitions accepted before a failure stay registered.
    switch (kind->target) {
      case Target::StructType: buffers.m_structTypes.push_back(std::move(type)); break;
      case Target::Struct: buffers.m_rootStructs.push_back(std::move(element)); break;
      case Target::MidiStruct: buffers.m_midiStructs.push_back(std::move(element)); break;
      case Target::MidiIn: m_midi->AddMidiInDefinition(element); break;
      case Target::MidiOut: m_midi->AddMidiOutDefinition(element); break;
      case Target::PanelType: m_view->AddPanelTypeDefinition(type); break;
      case Target::Panel: m_view->AddPanelDefinition(element); break;
      case Target::Bitmap: m_resources->AddBitmapDefinition(element); break;
      case Target::TextWriter: m_resources->AddTextWriterDefinition(element); break;
      case Target::StringTable: m_resources->AddStringTableDefinition(element); break;
      case Target::NumberTable: m_resources->AddNumberTableDefinition(element); break;
    }
  }
  // An element skipped for its suffix may have run to the end of the input.
  if (reader.HasFailed()) {
    // A failure left by the last element read still makes the whole script fail.
    ReportEnd(reader.GetFailure());
    return false;
  }
  return true;
}
