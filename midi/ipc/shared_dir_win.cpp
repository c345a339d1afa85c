// Where boost.interprocess keeps the files behind its named objects on Windows. Its own choice
// needs the system's last boot time from the event log, which is not always there; the
// user's temporary folder is private to the user and the same for the plug-in and the relay.
#include <windows.h>

#include <string>

#include <boost/interprocess/detail/shared_dir_helpers.hpp>

namespace boost::interprocess::ipcdetail {

void get_shared_dir(std::string& shared_dir) {
  char buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathA(MAX_PATH + 1, buffer);
  shared_dir.assign(buffer, length > 0 && length <= MAX_PATH ? length : 0);
  shared_dir += "veltra6-ipc";
  // The caller expects the folder to exist; it usually does already.
  CreateDirectoryA(shared_dir.c_str(), nullptr);
}

}  // namespace boost::interprocess::ipcdetail

namespace IpcMidi {

// boost's own removal renames the file first, which does not work everywhere; once nobody
// has the file open a plain delete does.
void RemoveNameLeftover(const std::string& name) {
  std::string path;
  boost::interprocess::ipcdetail::get_shared_dir(path);
  path += "\\" + name;
  DeleteFileA(path.c_str());
}

}  // namespace IpcMidi
