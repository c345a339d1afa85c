// A stand-in plug-in with only an editor, for the host's editor mode: a child window of one
// colour whose size follows a zoom, and a log of the mouse and wheel input it received.
// Vendor-specific call index 1 sets the zoom (value, percent) and asks the host to resize.
#include <windows.h>

#include <new>

#include "plugin/vst2/vst2_abi.h"
#include "tools/vsthost/tests/stand_in_log.h"

namespace {

// One log for every instance in the process. It is cleared each time VSTPluginMain makes an
// instance, and tests read it through StandInGetEditorLog.
StandInEditorLog g_log;
const char kClass[] = "VeltraStandInEditor";

// Per-instance state, reached from the effect's object pointer and deleted by kClose. rect lives
// here because kEditGetRect hands the host a pointer to it.
struct StandIn {
  Vst2::Effect effect{};
  Vst2::HostCallback host = nullptr;
  Vst2::EditorRect rect{};
  // Percent; 100 gives a 200 by 120 window.
  int32_t zoom = 100;
  HWND window = nullptr;
};

// Integer scaling that truncates: at zoom 150, 200 becomes 300 and 120 becomes 180; at 33, 200
// becomes 66.
int32_t Zoomed(const StandIn* s, int32_t length) { return length * s->zoom / 100; }

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      HBRUSH brush = CreateSolidBrush(RGB(0x33, 0x66, 0x99));
      FillRect(dc, &paint.rcPaint, brush);
      DeleteObject(brush);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
      ++g_log.presses;
      // Coordinates go through int16_t, so positions left of or above the window stay negative.
      g_log.pressX = static_cast<int16_t>(LOWORD(lParam));
      g_log.pressY = static_cast<int16_t>(HIWORD(lParam));
      // Capture sends the release here even when the button comes up outside the window.
      SetCapture(hwnd);
      SetFocus(hwnd);  // as editors do, so that the wheel comes here
      return 0;
    case WM_LBUTTONUP:
      ++g_log.releases;
      g_log.releaseX = static_cast<int16_t>(LOWORD(lParam));
      g_log.releaseY = static_cast<int16_t>(HIWORD(lParam));
      ReleaseCapture();
      return 0;
    case WM_MOUSEWHEEL: {
      // Wheel positions arrive in screen coordinates and are turned into client ones. Deltas add
      // up signed, so one notch up then one notch down sums to 0.
      POINT point{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
      ScreenToClient(hwnd, &point);
      g_log.wheelDelta += static_cast<int16_t>(HIWORD(wParam));
      g_log.wheelX = point.x;
      g_log.wheelY = point.y;
      return 0;
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

void CloseEditor(StandIn* s) {
  if (!s->window) return;
  DestroyWindow(s->window);
  s->window = nullptr;
  ++g_log.editorCloses;
}

bool OpenEditor(StandIn* s, HWND parent) {
  WNDCLASSEXA info = {};
  info.cbSize = sizeof info;
  HINSTANCE module = nullptr;
  // Looks up the module holding Proc, so the class belongs to this library rather than the host
  // executable, without adding a reference to that module.
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&Proc), &module);
  // The class is registered once per module, and later opens reuse it.
  if (!GetClassInfoExA(module, kClass, &info)) {
    info.lpfnWndProc = Proc;
    info.hInstance = module;
    info.lpszClassName = kClass;
    if (!RegisterClassExA(&info)) return false;
  }
  // A visible child of the host's window, sized by the current zoom.
  s->window = CreateWindowExA(0, kClass, "", WS_CHILD | WS_VISIBLE, 0, 0, Zoomed(s, 200),
                              Zoomed(s, 120), parent, nullptr, module, nullptr);
  if (s->window) ++g_log.editorOpens;
  return s->window != nullptr;
}

intptr_t Dispatcher(Vst2::Effect* e, int32_t opcode, int32_t, intptr_t value, void* ptr, float) {
  auto* s = static_cast<StandIn*>(e->object);
  using namespace Vst2::EffectOp;
  switch (opcode) {
    case kClose:
      CloseEditor(s);  // a host may release the instance with the editor open
      delete s;
      return 1;
    case kEditGetRect:
      // Recomputed on each query so that it follows the zoom, using the same zoomed 120 and 200 as
      // the window.
      s->rect = {0, 0, static_cast<int16_t>(Zoomed(s, 120)), static_cast<int16_t>(Zoomed(s, 200))};
      *static_cast<Vst2::EditorRect**>(ptr) = &s->rect;
      return 1;
    case kEditOpen: return OpenEditor(s, static_cast<HWND>(ptr)) ? 1 : 0;
    case kEditClose: CloseEditor(s); return 0;
    case kEditIdle: ++g_log.idles; return 0;
    case kVendorSpecific:
      // The value is the zoom in percent. An open window is resized at once, the host is asked to
      // resize in any case, and its answer is kept in sizeAnswer.
      s->zoom = static_cast<int32_t>(value);
      if (s->window)
        SetWindowPos(s->window, nullptr, 0, 0, Zoomed(s, 200), Zoomed(s, 120),
                     SWP_NOMOVE | SWP_NOZORDER);
      g_log.sizeAnswer = static_cast<int32_t>(s->host(&s->effect, Vst2::HostOp::kSizeWindow,
                                                      Zoomed(s, 200), Zoomed(s, 120), nullptr, 0));
      return 1;
    case kGetVstVersion: return Vst2::kInterfaceVersion;
    default: return 0;
  }
}

// Writes silence on both outputs.
void Process(Vst2::Effect*, float**, float** outputs, int32_t frames) {
  for (int c = 0; c < 2; ++c)
    for (int32_t i = 0; i < frames; ++i) outputs[c][i] = 0.0f;
}

}  // namespace

extern "C" STAND_IN_EXPORT const StandInEditorLog* StandInGetEditorLog() { return &g_log; }

extern "C" STAND_IN_EXPORT Vst2::Effect* VSTPluginMain(Vst2::HostCallback host) {
  // A host that answers the version query with 0 gets no instance.
  if (!host(nullptr, Vst2::HostOp::kVersion, 0, 0, nullptr, 0)) return nullptr;
  g_log = StandInEditorLog{};
  // nothrow new yields null when allocation fails, and the entry then returns null.
  auto* s = new (std::nothrow) StandIn;
  if (!s) return nullptr;
  s->host = host;
  Vst2::Effect& e = s->effect;
  e.magic = Vst2::kEffectMagic;
  e.dispatcher = Dispatcher;
  e.numPrograms = 1;
  e.numOutputs = 2;
  // An editor but no synth flag; audio goes only through processReplacing.
  e.flags = Vst2::EffectFlag::kHasEditor | Vst2::EffectFlag::kCanReplacing;
  e.object = s;
  e.uniqueId = Vst2::FourCharCode("VhEd");
  e.processReplacing = Process;
  return &e;
}
