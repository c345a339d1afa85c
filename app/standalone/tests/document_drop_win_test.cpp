// Files dropped on an editor window under wine: a real drag and drop through OLE with the
// shell's data object for a file, and the file lists that drops carry.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/standalone/drop_target.h"
#include "app/standalone/drop_target_win.h"
#include "gui_harness.h"
#include "qel/model/data_file.h"
#include "qel/model/struct.h"
#include "testing/file_bytes.h"
#include "testing/memory_profile.h"
#include "toolkit/multibyte.h"

namespace {

// A data file that records each path LoadFromFile is called with and the root struct it was asked
// to load into. It reports success without reading anything, and SaveToFile always fails. The
// tests compare `loads` and `target` with what a drop should have opened.
class CLoadRecorder : public CQelDataFile {
 public:
  ~CLoadRecorder() = default;
  bool LoadFromFile(const std::string& path, CQelRootStruct& root) override {
    loads.push_back(path);
    target = &root;
    return true;
  }
  bool SaveToFile(const std::string&, CQelRootStruct&) override { return false; }
  std::vector<std::string> loads;
  CQelRootStruct* target = nullptr;
};

// Drops at once: the drag ends with the first question.
class CDropAtOnce : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
      *object = static_cast<IDropSource*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on the test's stack, so the counts are fixed and Release never deletes it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // OLE asks this during DoDragDrop. Answering DRAGDROP_S_DROP on the first call makes the drop
  // happen at the current cursor position with no mouse input, and Escape cancels it instead.
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
    return escape ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// The shell's data object for one file, as a file manager hands it to a drag.
IDataObject* MakeShellFileObject(const std::string& path) {
  // Each char becomes one wchar_t, which keeps ASCII paths unchanged.
  const std::wstring wide(path.begin(), path.end());
  PIDLIST_ABSOLUTE item = nullptr;
  // Resolving the name needs an existing file, which is why SetUp writes it first. On failure the
  // caller gets null, which the test asserts against.
  if (FAILED(SHParseDisplayName(wide.c_str(), nullptr, &item, 0, nullptr))) return nullptr;
  IShellFolder* folder = nullptr;
  PCUITEMID_CHILD child = nullptr;
  IDataObject* data = nullptr;
  // SHBindToParent returns the parent folder and a child ID pointing inside `item`. That is why
  // `item` is freed only after GetUIObjectOf has used `child`.
  if (SUCCEEDED(
          SHBindToParent(item, IID_IShellFolder, reinterpret_cast<void**>(&folder), &child))) {
    // If this fails, `data` stays null. On success the caller owns the returned reference.
    folder->GetUIObjectOf(nullptr, 1, &child, IID_IDataObject, nullptr,
                          reinterpret_cast<void**>(&data));
    folder->Release();
  }
  CoTaskMemFree(item);
  return data;
}

// Data that offers no file list.
class CTextOnlyData : public IDataObject {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
      *object = static_cast<IDataObject*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Every format request fails. QueryGetData admits only CF_TEXT, so a target asking for a file
  // list gets DV_E_FORMATETC.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format && format->cfFormat == CF_TEXT ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    // Clears the target device pointer of the output before failing, so a caller reading it sees
    // none.
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
};

// A file list in the drop format, as the shell builds it for WM_DROPFILES and CF_HDROP.
HGLOBAL MakeFileList(const std::vector<std::wstring>& names) {
  // Names end with a NUL and the list with an empty name; the shell reads one character past
  // the first NUL even when the list is empty.
  size_t chars = 2;
  // Each name takes its length plus a NUL, and the 2 covers the list's final empty name. For
  // example, names of 12 and 14 characters give 2 + 13 + 15 = 30 characters, which is 60 bytes
  // after the header. An empty list gives 2 characters.
  for (const std::wstring& name : names) chars += name.size() + 1;
  // GMEM_ZEROINIT provides every NUL and the header fields not set below, so the loop only copies
  // the characters.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * 2);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  // pFiles is the byte offset from the header to the first name, and the names follow the header
  // directly.
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(header + 1);
  for (const std::wstring& name : names) {
    std::memcpy(text, name.c_str(), name.size() * 2);
    // Stepping one past each name leaves its zeroed NUL in place.
    text += name.size() + 1;
  }
  GlobalUnlock(memory);
  return memory;
}

// Each test gets a fresh OLE initialisation, a temporary file to drop, and a document whose data
// file is the recorder and whose profile lives in memory.
class DocumentDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RegisterDragDrop and DoDragDrop need OLE on this thread.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    CreateDirectoryA(VELTRA_TEST_TMP_DIR, nullptr);
    m_file = std::string(VELTRA_TEST_TMP_DIR) + "/dropped sound.qdf";
    TestSupport::WriteFileBytes(m_file, "dropped");
    CDocumentServices services;
    services.profile = &m_profile;
    services.dataFile = &m_data;
    m_document = std::make_unique<CDocument>(services);
  }
  void TearDown() override {
    // The target is revoked before OleUninitialize, while the OLE state it was registered under
    // still exists.
    m_target.Revoke();
    DeleteFileA(m_file.c_str());
    OleUninitialize();
  }
  CStructSource Source() {
    // The document loads into the fixture's root, which the drop test checks as the load target.
    return [this] { return &m_root; };
  }

  // The plug-in's editor is a child of the host's window, which may take drops of its own.
  ULTest::CTestWindow m_host{"host", {100, 100, 500, 400}};
  // Declared after m_host, so the parent window exists before the child is created.
  ULTest::CTestWindow m_editor{"editor", {20, 20, 320, 220}, m_host, WS_CHILD | WS_VISIBLE};
  CLoadRecorder m_data;
  CMemoryProfile m_profile;
  CQelRootStruct m_root;
  std::unique_ptr<CDocument> m_document;
  CDropTarget m_target;
  std::string m_file;
};

TEST_F(DocumentDropTest, AFileDraggedOntoTheEditorWindowOpensAsTheDocument) {
  ASSERT_TRUE(m_target.Register(m_editor, *m_document, Source()));
  EXPECT_TRUE(m_target.IsRegistered());
  CLoadRecorder hostData;
  CDocumentServices hostServices;
  hostServices.profile = &m_profile;
  hostServices.dataFile = &hostData;
  CDocument hostDocument(hostServices);
  CQelRootStruct hostRoot;
  CDropTarget hostTarget;
  // The host window gets a target and document of its own. The test then checks that the drop over
  // its child reaches only the editor's target.
  ASSERT_TRUE(hostTarget.Register(m_host, hostDocument, [&] { return &hostRoot; }));
  // Over the editor's client area, with the host on top.
  SetForegroundWindow(m_host);
  ULTest::PumpPending();
  RECT client;
  GetClientRect(m_editor, &client);
  // The centre in client coordinates, converted to the screen. For example, a 300 x 200 client
  // gives (150, 100) before ClientToScreen.
  POINT centre = {client.right / 2, client.bottom / 2};
  ClientToScreen(m_editor, &centre);
  SetCursorPos(centre.x, centre.y);
  ULTest::PumpPending();
  // DoDragDrop drops on whatever is under the cursor, so the test first makes sure that is the
  // editor.
  ASSERT_EQ(WindowFromPoint(centre), m_editor.Get());

  IDataObject* data = MakeShellFileObject(GT::ConvertSeparators(m_file, false));
  ASSERT_NE(data, nullptr);
  CDropAtOnce source;
  DWORD effect = DROPEFFECT_NONE;
  // Copy and move are both offered, and the target is expected to choose copy.
  EXPECT_EQ(DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
  // DoDragDrop has returned, so the test's reference can be released.
  data->Release();
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));

  // The path the document opens is compared in the form ConvertSeparators gives with `true`.
  const std::string opened = GT::ConvertSeparators(m_file, true);
  EXPECT_EQ(m_data.loads, std::vector<std::string>{opened});
  EXPECT_EQ(m_data.target, &m_root);
  EXPECT_EQ(m_document->path, opened);
  EXPECT_TRUE(hostData.loads.empty());
}

TEST_F(DocumentDropTest, TheTargetRefusesDataWithoutFilesAndIsGoneOnceRevoked) {
  ASSERT_TRUE(m_target.Register(m_editor, *m_document, Source()));
  // Drives the IDropTarget directly, without a drag.
  IDropTarget* ole = GetOleDropTarget(m_target);
  ASSERT_NE(ole, nullptr);
  // Text from another program: no file list.
  CTextOnlyData text;
  DWORD effect = DROPEFFECT_COPY;
  // The data is refused through the effect, not through an error: each call returns S_OK with
  // DROPEFFECT_NONE.
  EXPECT_EQ(ole->DragEnter(&text, 0, {0, 0}, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  effect = DROPEFFECT_COPY;
  EXPECT_EQ(ole->DragOver(0, {0, 0}, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  effect = DROPEFFECT_COPY;
  EXPECT_EQ(ole->Drop(&text, 0, {0, 0}, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_TRUE(m_data.loads.empty());

  m_target.Revoke();
  EXPECT_FALSE(m_target.IsRegistered());
  EXPECT_EQ(GetOleDropTarget(m_target), nullptr);
  // RevokeDragDrop reports no registration, showing that Revoke also removed the OLE registration
  // from the window.
  EXPECT_EQ(RevokeDragDrop(m_editor), DRAGDROP_E_NOTREGISTERED);
  // Registering with a null window fails.
  EXPECT_FALSE(m_target.Register(nullptr, *m_document, Source()));
}

TEST(DroppedFileListTest, ReadsEveryNameInSlashForm) {
  // Backslash names, one of them containing a space, come back in slash form with the space kept.
  // An empty list and a null data object both give no paths.
  HGLOBAL list = MakeFileList({L"Z:\\a\\one.qdf", L"C:\\b c\\two.qdf"});
  EXPECT_EQ(ReadDroppedPaths(static_cast<HDROP>(list)),
            (std::vector<std::string>{"Z:/a/one.qdf", "C:/b c/two.qdf"}));
  GlobalFree(list);
  HGLOBAL empty = MakeFileList({});
  EXPECT_TRUE(ReadDroppedPaths(static_cast<HDROP>(empty)).empty());
  GlobalFree(empty);
  EXPECT_TRUE(ReadDroppedPaths(static_cast<IDataObject*>(nullptr)).empty());
}

}  // namespace
