#include "app/application_module_b.h"

#include "app/exolink_dialogs.h"
#include "app/patch_library_dialogs.h"
#include "app/root_panel.h"
#include "app/ui_services.h"
#include "midi/functors.h"
#include "midi/midi_manager.h"
#include "midi/midi_setup.h"
#include "midi/midi_struct.h"
#include "transfer/exolink_manager.h"
#include "patch/patch_manager.h"
#include "app/controls/application_functors.h"
#include "app/controls/control_factory.h"
#include "services/buffer_accessor.h"
#include "instance/module_platform.h"
#include "services/product_info.h"
#include "services/text_code_table_a.h"
#include "services/ui_thread_timer.h"
#include "qel/model/buffer_object.h"
#include "qel/model/environment.h"
#include "qel/model/error_out.h"
#include "qel/model/system.h"
#include "qel/model/system_object.h"
#include "qel/view/functor_invoker.h"
#include "qel/view/midi_setup_access_midi.h"
#include "qel/view/resource_manager.h"
#include "qel/view/value_popup.h"
#include "qel/view/view.h"
#include "qel/view/view_manager.h"
#include "qel/view/view_object.h"
#include "qel/view/view_platform.h"
#include "toolkit/paths.h"
#include "toolkit/profile.h"
#include "toolkit/version_info.h"
#include "ul/cursor.h"
#include "ul/tip_bar.h"

namespace {

CQelViewObject* Views(CQelSystemObject* instance) {
  return static_cast<CQelViewObject*>(instance->viewObject);
}

}  // namespace

CModuleB& CModuleB::GetInstance() {
  static CModuleB instance;
  return instance;
}

const std::string& CModuleB::GetScriptFileName() {
  static const std::string name = CProductInfo::GetInstance().GetScriptFileName();
  return name;
}

void CModuleB::SetFolders(const std::string& libraryFolder, const std::string& localDataRoot,
                          const std::string& commonDataRoot) {
  m_libraryFolder = libraryFolder;
  m_localDataRoot = localDataRoot;
  m_commonDataRoot = commonDataRoot;
}

void CModuleB::SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }

void CModuleB::ShowMessage(const std::string& text) const {
  if (m_messageSink)
    m_messageSink(text);
  else
    ModulePlatform::ShowMessageBox(text);
}

std::string CModuleB::LibraryFolder() const {
  return m_libraryFolder.empty() ? GT::GetModuleDirectory() : m_libraryFolder;
}

bool CModuleB::Initialize() {
  if (!ModulePlatform::InitializeControls()) return false;
  ModulePlatform::StartGraphics();
  const CProductInfo& product = CProductInfo::GetInstance();
  GT::CIniProfile::GetInstance().SetRoot(
      GT::CurrentUserRootKey(),
      "Software\\" + product.GetVendorName() + "\\" + product.GetProductName() + "\\", '/');
  CQelView::LoadInvertWheel();
  CPatchManager::GetInstance().LoadNumberStyle();
  // The controller's own ports are what the first connection load looks for.
  const std::vector<std::string> controller = product.GetControllerPortNames();
  CQelMidiSetup::GetInstance().SetAutoConnectNames(controller, controller);
  return true;
}

void CModuleB::Shutdown() {
  CPatchManager::GetInstance().SaveNumberStyle();
  CQelView::SaveInvertWheel();
  ModulePlatform::StopGraphics();
}

namespace {

// The panels' buttons reach the functor registry of the MIDI link through this.
class CFunctorInvoker : public IQelFunctorInvoker {
 public:
  std::string Invoke(const std::string& name, const std::string& arguments, int32_t delay,
                     CQelSystemObject* caller) override {
    return CQelFunctorManager::GetInstance().Invoke(name, arguments, delay, caller);
  }
};

CFunctorInvoker g_functorInvoker;
CQelMidiSetupAccess g_midiSetupAccess;

}  // namespace

bool CModuleB::Start(int kind) {
  if (kind == 1) {
    if (!GetTimerTextOut().CreatePopup()) return false;
    UL::ICursor::GetInstance();
    // The hardware transfer and the library's commands ask and report in the application's
    // dialogs; a long MIDI file shows its reading in the progress dialog.
    CExolinkManager::GetInstance().SetUi(&CExolinkUiA::GetInstance());
    CPatchManager::SetDialogs(&CPatchLibraryDialogs::GetInstance());
    InstallSmfReadProgress(true);
    return true;
  }
  if (kind == 2) return UL::ITipBar::GetInstance().Open();
  if (kind != 0) return true;

  // The script's panels and resources are read by the view layer, whose root panels have
  // windows; the main panel's window runs the module's periodic step.
  InstallViewLayer();
  CQelSystem& system = CQelSystem::GetInstance();
  InstallRootPanelMaker(true);
  SetPanelServiceHook([this] { Service(); });
  InstallMonitorTextOut(true);
  // Buttons run named functors, setup buttons choose the ports' devices, and popup edit boxes
  // run without the input-method editor.
  QelSetFunctorInvoker(&g_functorInvoker);
  QelSetMidiSetupAccess(&g_midiSetupAccess);
  CQelPopupEdit::GetInstance().inputMethodAllowed = false;

  const CProductInfo& product = CProductInfo::GetInstance();
  // Appended piece by piece: GCC 12 warns falsely about a copy in "/" + std::string&&.
  std::string productPath = "/";
  productPath += product.GetVendorName();
  productPath += "/";
  productPath += product.GetProductName();
  CQelEnvironment& environment = CQelEnvironment::GetInstance();
  // The common folder first: when it cannot be made, the local one is not tried.
  environment.commonDataFolder =
      (m_commonDataRoot.empty() ? ModulePlatform::GetCommonDataRoot() : m_commonDataRoot) +
      productPath;
  if (!GT::MakeDirectory(environment.commonDataFolder, true)) return false;
  environment.localDataFolder =
      (m_localDataRoot.empty() ? ModulePlatform::GetLocalDataRoot() : m_localDataRoot) +
      productPath;
  if (!GT::MakeDirectory(environment.localDataFolder, true)) return false;
  const std::string library = LibraryFolder();
  environment.scriptFolder = library + "/" + product.GetScriptFolderName();
  environment.patchFolder = library + "/" + product.GetPatchFolderName();
  environment.manualFolder = library + "/Manual";

  // The incoming MIDI state of every instance is the MIDI link's own struct, and the script's
  // ports are built for every instance by the MIDI manager.
  CQelMidiStruct::InstallFactory();
  CQelMidiManager::GetInstance().Install();
  // A start that failed after reading the script left its definitions behind; reading it
  // again on top of them would double every one.
  system.ClearDefinitions();
  if (!system.ReadScriptFile(environment.scriptFolder + "/" + GetScriptFileName())) {
    ShowMessage("Unable to read script.");
    return false;
  }
  if (!system.CreateResources()) {
    ShowMessage("Unable to initialize.");
    return false;
  }

  CTextCodeTableA& messages = CTextCodeTableA::GetInstance();
  messages.SetColumn(ModulePlatform::GetLanguageName() == "English" ? 0 : 1);
  if (!messages.Load()) return false;
  SetQelMessageTable(&messages);
  CQelFunctorManager::GetInstance().RegisterBuiltIns();
  RegisterApplicationFunctors(CQelFunctorManager::GetInstance());

  CUiThreadTimer::GetInstance().Start();  // without ticks the instances still play
  return true;
}

void CModuleB::InstallViewLayer() {
  CQelControlFactory::SetInstance(&CControlFactory::GetInstance());
  CQelSystem& system = CQelSystem::GetInstance();
  system.SetResourceManager(&CQelResourceManager::GetInstance());
  system.SetViewManager(&CQelViewManager::GetInstance());
  system.SetViewObjectBuilder(&CQelViewManager::GetInstance());
  QelSetViewPlatform(&QelGetWindowLibraryPlatform());
}

void CModuleB::Stop(int kind) {
  if (kind == 1) {
    UL::ITipBar::GetInstance().Close();
    GetTimerTextOut().DestroyPopup();
    // The editor's windows are gone with the last instance; nothing may own a box by them.
    GT::CApplication::GetInstance().mainWindow = nullptr;
    CExolinkManager::GetInstance().SetUi(nullptr);
    CPatchManager::SetDialogs(nullptr);
    InstallSmfReadProgress(false);
  } else if (kind == 0) {
    CUiThreadTimer::GetInstance().Stop();
    CQelSystem::GetInstance().ClearDefinitions();
    SetPanelServiceHook(nullptr);
    InstallMonitorTextOut(false);
    QelSetFunctorInvoker(nullptr);
    QelSetMidiSetupAccess(nullptr);
  }
}

CQelSystemObject* CModuleB::CreateInstance() {
  CQelSystemObject* instance = CQelSystem::GetInstance().CreateObject();
  if (!instance) return nullptr;
  // The EXO-LINK release goes out whenever the connection closes while an instance lives.
  CExolinkManager::GetInstance().AttachCloseHook(QelGetMidiObject(instance));
  if (CBufferAccessorA* accessor = CBufferAccessorA::Create()) {
    accessor->Bind(instance->bufferObject);
    instance->bufferObject->SetBufferAccessor(accessor);
  }
  Views(instance)->LoadWindowPositions();
  // The first instance loads the banks and starts the autosave.
  CPatchManager::GetInstance().Initialize(instance);
  return instance;
}

void CModuleB::ReleaseInstance(CQelSystemObject* instance) {
  if (!instance) return;
  // The last instance saves the banks.
  CPatchManager::GetInstance().Terminate(instance);
  // Closes every open panel first.
  Views(instance)->SaveWindowPositions();
  // A delayed call must not run on an instance that is gone.
  CQelFunctorManager::GetInstance().CancelCalls(instance);
  // Counted: the hook stays while other instances remain.
  CExolinkManager::GetInstance().DetachCloseHook(QelGetMidiObject(instance));
  CQelSystem::GetInstance().DestroyObject(instance);
}

void CModuleB::ShowAbout() { ModulePlatform::ShowAboutBox(); }

void CModuleB::Service() {
  CQelBufferedErrorOut::Flush();
  CQelFunctorManager::GetInstance().RunDueCalls();
}
