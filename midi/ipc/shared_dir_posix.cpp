#include <string>

namespace IpcMidi {

// boost removes the named objects completely here.
void RemoveNameLeftover(const std::string&) {}

}  // namespace IpcMidi
