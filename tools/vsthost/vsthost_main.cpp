// vsthost: plays a MIDI file or a note list through a VST 2.4 plug-in into a WAV file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/vsthost/editor_host.h"
#include "tools/vsthost/performance.h"
#include "tools/vsthost/plugin_host.h"
#include "tools/vsthost/smf_reader.h"
#include "tools/vsthost/wav_writer.h"

// The sanitizer build reports the host's own leaks only: whatever a loaded plug-in library
// leaves behind is the plug-in's.
extern "C" const char* __lsan_default_suppressions() { return "leak:.so$\n"; }

namespace {

const char kUsage[] =
    "usage: vsthost PLUGIN [options]\n"
    "  --midi FILE          play a standard MIDI file (formats 0 and 1)\n"
    "  --notes FILE         play a note list: \"<start frame> <key> <velocity> <length> "
    "[<channel>]\"\n"
    "  --out FILE.wav       write the output as 32-bit float WAV\n"
    "  --rate HZ            host sample rate (48000)\n"
    "  --block FRAMES       block size (512)\n"
    "  --tempo BPM          transport tempo where the file sets none (120)\n"
    "  --tail SECONDS       render on after the last event (2)\n"
    "  --length SECONDS     render exactly this long instead\n"
    "  --load-chunk FILE    restore this state chunk before playing\n"
    "  --save-chunk FILE    save the state chunk after playing\n"
    "  --editor SCRIPT      open the editor (Windows) and play an editor script before\n"
    "                       rendering (\"-\": no steps); see tools/vsthost/editor_host.h\n"
    "  --input MODE         how the script's pointer steps reach the editor: \"messages\"\n"
    "                       (window messages, the default) or \"system\" (synthesised\n"
    "                       pointer input through the window system, as a user's mouse)\n"
    "  --screenshot FILE    save the editor's pixels as BMP after the script\n";

// Reads the whole file; false when it cannot be opened or the stream fails badly while reading. An
// empty file gives an empty vector and true.
bool ReadBytes(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Creates or truncates the file; success is judged after close, so a failed flush also counts as
// failure.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// Accepts only text that strtod consumes completely and whose value lies in [low, high]; the
// negated range test also rejects NaN. Example: "48000x" stops at 'x' and fails, while "4.8e4"
// passes.
bool ParseNumber(const char* text, double low, double high, double& out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v >= low && v <= high)) return false;
  out = v;
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "vsthost: %s\n", message.c_str());
  return 1;
}

// Shows a unique id as its four bytes from the most significant down, with any byte outside
// printable ASCII 32..126 shown as '?'.
std::string IdText(int32_t id) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
    text += (c >= 32 && c < 127) ? c : '?';
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // No arguments is a usage error (usage on stderr, exit 2); --help as the first argument prints
  // usage on stdout and exits 0.
  if (argc < 2 || std::string(argv[1]) == "--help") {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string pluginPath = argv[1];
  std::string midiPath, notesPath, outPath, loadChunk, saveChunk, editorScript, screenshot;
  // A length of -1 means it was not given, so the render length comes from the performance's end
  // plus the tail.
  double rate = 48000, block = 512, tempo = 120, tail = 2, length = -1;
  VstHost::InputMode inputMode = VstHost::InputMode::kMessages;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    // Every option takes a value, so any option in the last position fails here before it is even
    // recognised.
    if (i + 1 >= argc) return Fail("option " + option + " needs a value");
    const char* value = argv[++i];
    bool ok = true;
    if (option == "--midi")
      midiPath = value;
    else if (option == "--notes")
      notesPath = value;
    else if (option == "--out")
      outPath = value;
    else if (option == "--load-chunk")
      loadChunk = value;
    else if (option == "--save-chunk")
      saveChunk = value;
    else if (option == "--editor")
      editorScript = value;
    else if (option == "--screenshot")
      screenshot = value;
    else if (option == "--input")
      ok = VstHost::ParseInputMode(value, inputMode);
    else if (option == "--rate")
      ok = ParseNumber(value, 1000, 1536000, rate) && rate == static_cast<int>(rate);
    else if (option == "--block")
      ok = ParseNumber(value, 1, 65536, block);
    else if (option == "--tempo")
      ok = ParseNumber(value, 1, 1000, tempo);
    else if (option == "--tail")
      ok = ParseNumber(value, 0, 3600, tail);
    else if (option == "--length")
      ok = ParseNumber(value, 0, 3600, length);
    else
      return Fail("unknown option " + option + "\n" + kUsage);
    // --rate must also be a whole number, since it is later cast to int for the WAV file; --block
    // is truncated to an integer when HostSettings is built.
    if (!ok) return Fail("bad value for " + option + ": " + value);
  }
  // With neither --midi nor --notes, the performance has no events and only the tail, or --length,
  // is rendered.
  if (!midiPath.empty() && !notesPath.empty()) return Fail("give --midi or --notes, not both");
  if (!screenshot.empty() && editorScript.empty()) return Fail("--screenshot needs --editor");
  std::vector<VstHost::EditorAction> editorSteps;
  // "-" opens the editor with no steps and reads no file.
  if (!editorScript.empty() && editorScript != "-") {
    std::vector<uint8_t> text;
    if (!ReadBytes(editorScript, text)) return Fail("cannot read " + editorScript);
    std::string error;
    if (!VstHost::ParseEditorScript(std::string(text.begin(), text.end()), editorSteps, error))
      return Fail(editorScript + ": " + error);
  }

  std::string error;
  VstHost::Performance performance;
  // Set first so a note list, or no input at all, uses the --tempo map; a MIDI file replaces the
  // whole performance and gets --tempo only as the fallback where the file sets none.
  performance.tempo = VstHost::TempoMap(tempo);
  if (!midiPath.empty()) {
    VstHost::SmfFile file;
    if (!VstHost::ReadSmfFile(midiPath, file, error)) return Fail(midiPath + ": " + error);
    performance = VstHost::PerformanceFromSmf(file, rate, tempo);
  } else if (!notesPath.empty()) {
    std::vector<uint8_t> text;
    if (!ReadBytes(notesPath, text)) return Fail("cannot read " + notesPath);
    if (!VstHost::ParseNoteList(std::string(text.begin(), text.end()), tempo, performance, error))
      return Fail(notesPath + ": " + error);
  }

  VstHost::PluginHost host;
  // Load and then Start must both succeed before Info, chunks, the editor or rendering are used.
  if (!host.Load(pluginPath, error)) return Fail(error);
  const VstHost::HostSettings settings{rate, static_cast<int32_t>(block)};
  if (!host.Start(settings, error)) return Fail(error);
  const VstHost::PluginInfo info = host.Info();
  std::printf(
      "plug-in: \"%s\" by \"%s\" (product \"%s\"), vendor version %d, VST %d, "
      "category %d\n",
      info.effectName.c_str(), info.vendor.c_str(), info.product.c_str(), info.vendorVersion,
      info.vstVersion, info.category);
  std::printf(
      "  unique id '%s' (0x%08X), %d inputs, %d outputs, %d parameters, %d programs, "
      "flags 0x%X\n",
      IdText(info.uniqueId).c_str(), static_cast<uint32_t>(info.uniqueId), info.numInputs,
      info.numOutputs, info.numParams, info.numPrograms, static_cast<uint32_t>(info.flags));

  // The chunk is restored before the editor opens and before rendering, so both see the restored
  // state.
  if (!loadChunk.empty()) {
    std::vector<uint8_t> chunk;
    if (!ReadBytes(loadChunk, chunk)) return Fail("cannot read " + loadChunk);
    if (!host.RestoreChunk(chunk, error)) return Fail(error);
    std::printf("restored %zu-byte state chunk from %s\n", chunk.size(), loadChunk.c_str());
  }

  if (!editorScript.empty()) {
    // The editor is opened, scripted, captured and closed before any audio is rendered.
    VstHost::EditorHost editor(host);
    editor.SetInputMode(inputMode);
    if (!editor.Open(error)) return Fail(error);
    const Vst2::EditorRect rect = editor.Rect();
    std::printf("editor: %d x %d\n", rect.right - rect.left, rect.bottom - rect.top);
    if (!editor.Play(editorSteps, error)) return Fail("editor script: " + error);
    if (!screenshot.empty()) {
      if (!VstHost::WriteBmp(screenshot, editor.Capture(), error)) return Fail(error);
      std::printf("wrote %s\n", screenshot.c_str());
    }
    editor.Close();
    int begins = 0, automates = 0, ends = 0;
    // The conditional picks which counter to increment: begin-edit, automate, and any other kind
    // counted as end.
    for (const VstHost::AutomationRecord& r : host.Automation())
      (r.kind == VstHost::AutomationRecord::kBeginEdit  ? begins
       : r.kind == VstHost::AutomationRecord::kAutomate ? automates
                                                        : ends)++;
    std::printf("host calls from the editor: %d begin, %d automate, %d end", begins, automates,
                ends);
    for (const VstHost::SizeRecord& size : host.SizeRequests())
      std::printf(", size %d x %d", size.width, size.height);
    std::printf("\n");
  }

  // Example at 48000 Hz: --length 1.5 gives 72000 frames; otherwise a performance ending at frame
  // 10000 with the 2-second default tail gives 10000 + 96000 = 106000. Adding 0.5 rounds to the
  // nearest frame.
  const int64_t frames = length >= 0
                             ? static_cast<int64_t>(length * rate + 0.5)
                             : performance.EndFrame() + static_cast<int64_t>(tail * rate + 0.5);
  VstHost::RenderResult result;
  if (!host.Render(performance, frames, result, error)) return Fail(error);
  const double seconds = static_cast<double>(frames) / rate;
  // Levels cover the interleaved samples of all channels together.
  const VstHost::Levels levels = VstHost::MeasureLevels(result.interleaved);
  std::printf("rendered %lld frames (%.3f s) of %d channels at %.0f Hz, block %d: %zu events\n",
              static_cast<long long>(frames), seconds, result.channels, rate, settings.blockSize,
              performance.events.size());
  std::printf("  peak %.6f, rms %.6f\n", levels.peak, levels.rms);
  std::printf("  processing %.3f s, real-time factor %.2f\n", result.processSeconds,
              result.RealTimeFactor(rate));
  const std::vector<VstHost::AutomationRecord> automation = host.Automation();
  if (!automation.empty())
    std::printf("  %zu automation calls from the plug-in\n", automation.size());

  // The WAV and the saved chunk are written only after a successful render; a failed WAV write
  // exits before the chunk is saved.
  if (!outPath.empty()) {
    if (!VstHost::WriteWavFloat32(outPath, result.interleaved, result.channels,
                                  static_cast<int>(rate), error))
      return Fail(error);
    std::printf("wrote %s\n", outPath.c_str());
  }
  if (!saveChunk.empty()) {
    std::vector<uint8_t> chunk;
    if (!host.SaveChunk(chunk, error)) return Fail(error);
    if (!WriteBytes(saveChunk, chunk)) return Fail("cannot write " + saveChunk);
    std::printf("saved %zu-byte state chunk to %s\n", chunk.size(), saveChunk.c_str());
  }
  return 0;
}
