/*
 * These are the Windows forms of the drive functions. Disk space is read from the root of the
 * path's drive. The space a file needs comes from the setup API's disk-space list, with the
 * cluster size used when that fails. Ejecting maps a removable drive letter to its volume's device
 * number, finds the disk interface with the same number, and asks that disk's parent device node
 * to eject.
 */
#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>
#include <shellapi.h>
#include <winioctl.h>

#include <vector>

#include "toolkit/drives.h"
#include "toolkit/paths.h"

namespace GT {
namespace {

const GUID kDiskInterface = {
    0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

}  // namespace

// The drive part of the path, with a separator added, is the root that gets queried. freeBytes is
// the space available to the caller, not the drive's total free space.
bool GetDiskSpace(const std::string& path, int64_t& totalBytes, int64_t& freeBytes) {
  std::string drive;
  SplitSharePath(path, &drive, nullptr, nullptr, nullptr);
  const std::string root = ToNativePath(drive + "/");
  ULARGE_INTEGER available, total, totalFree;
  if (!GetDiskFreeSpaceExA(root.c_str(), &available, &total, &totalFree)) return false;
  totalBytes = static_cast<int64_t>(total.QuadPart);
  freeBytes = static_cast<int64_t>(available.QuadPart);
  return true;
}

namespace {

// The setup API's disk-space list: what the system itself would reserve.
bool QuerySetupSpace(const std::string& native, int64_t size, int64_t& required) {
  HDSKSPC list = SetupCreateDiskSpaceListA(nullptr, 0, SPDSL_IGNORE_DISK);
  if (!list) return false;
  // From here on the list is destroyed on every path. The answer is used only when both the query
  // and the destroy succeed.
  if (!SetupAddToDiskSpaceListA(list, native.c_str(), size, FILEOP_COPY, nullptr, 0)) {
    SetupDestroyDiskSpaceList(list);
    return false;
  }
  std::string drive;
  SplitPathParts(native, &drive, nullptr, nullptr, nullptr);
  LONGLONG space = 0;
  const bool queried =
      SetupQuerySpaceRequiredOnDriveA(list, drive.c_str(), &space, nullptr, 0) != FALSE;
  const bool destroyed = SetupDestroyDiskSpaceList(list) != FALSE;
  if (!queried || !destroyed) return false;
  required = space;
  return true;
}

// The same answer from the drive's cluster size, for systems whose setup API
// keeps no disk-space lists.
bool ClusterSpace(const std::string& path, int64_t size, int64_t& required) {
  std::string drive;
  SplitSharePath(FromNativePath(path), &drive, nullptr, nullptr, nullptr);
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceA(ToNativePath(drive + "/").c_str(), &sectorsPerCluster, &bytesPerSector,
                         &freeClusters, &clusters))
    return false;
  const int64_t unit = static_cast<int64_t>(sectorsPerCluster) * bytesPerSector;
  if (unit <= 0) return false;
  // The size is rounded up to whole clusters: with 4096-byte clusters, 5000 bytes need 8192 and 0
  // bytes need 0.
  required = (size + unit - 1) / unit * unit;
  return true;
}

}  // namespace

// A negative size fails, and required stays 0 on any failure. The cluster estimate is tried only
// when the setup query fails.
bool GetSpaceRequired(const std::string& path, int64_t size, int64_t& required) {
  required = 0;
  if (size < 0) return false;
  const std::string native = ToNativePath(path);
  int64_t space = 0;
  if (!QuerySetupSpace(native, size, space) && !ClusterSpace(native, size, space)) return false;
  required = space;
  return true;
}

std::vector<std::pair<std::string, std::string>> ListDrives() {
  std::vector<std::pair<std::string, std::string>> drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string root = std::string(1, letter) + ":\\";
    const UINT type = GetDriveTypeA(root.c_str());
    // Letters with no drive are skipped, and so are drives the shell gives no display name. The
    // key is the letter and colon, as in "C:".
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) continue;
    SHFILEINFOA info = {};
    if (!SHGetFileInfoA(root.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME)) continue;
    if (info.szDisplayName[0] != '\0') drives.emplace_back(root.substr(0, 2), info.szDisplayName);
  }
  return drives;
}

bool GetDeviceNumber(const std::string& devicePath, uint32_t& number) {
  // The device is opened with no read or write access, which is enough to ask it for its number.
  // The handle is closed before the result is checked.
  HANDLE device = CreateFileA(devicePath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) return false;
  STORAGE_DEVICE_NUMBER record = {};
  DWORD returned = 0;
  const BOOL ok = DeviceIoControl(device, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &record,
                                  sizeof record, &returned, nullptr);
  CloseHandle(device);
  if (!ok) return false;
  number = record.DeviceNumber;
  return true;
}

bool EjectDrive(const std::string& path) {
  // Only the first two characters are used, taken as a letter and colon. Anything other than a
  // removable drive fails before any device is touched.
  if (path.size() < 2) return false;
  const std::string drive = path.substr(0, 2);
  if (GetDriveTypeA((drive + "\\").c_str()) != DRIVE_REMOVABLE) return false;
  uint32_t volumeNumber = 0;
  if (!GetDeviceNumber("\\\\.\\" + drive, volumeNumber)) return false;
  HDEVINFO devices = SetupDiGetClassDevsA(&kDiskInterface, nullptr, nullptr,
                                          DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (devices == INVALID_HANDLE_VALUE) return false;
  DEVINST instance = 0;
  bool found = false;
  SP_DEVICE_INTERFACE_DATA interfaceData = {};
  interfaceData.cbSize = sizeof interfaceData;
  for (DWORD index = 0; !found && SetupDiEnumDeviceInterfaces(devices, nullptr, &kDiskInterface,
                                                              index, &interfaceData);
       ++index) {
    DWORD size = 0;
    // This first call only reports the size of the detail record. A size smaller than the fixed
    // record means there is no usable path.
    SetupDiGetDeviceInterfaceDetailA(devices, &interfaceData, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) continue;
    std::vector<char> buffer(size);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
    // cbSize must be the size of the fixed record, not the size of the buffer.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    SP_DEVINFO_DATA info = {};
    info.cbSize = sizeof info;
    if (!SetupDiGetDeviceInterfaceDetailA(devices, &interfaceData, detail, size, nullptr, &info))
      continue;
    uint32_t number = 0;
    if (GetDeviceNumber(detail->DevicePath, number) && number == volumeNumber) {
      instance = info.DevInst;
      found = true;
    }
  }
  // The loop stops at the first interface whose device number matches the volume's. The list is
  // freed before the eject request.
  SetupDiDestroyDeviceInfoList(devices);
  if (!found) return false;
  DEVINST parent = 0;
  // The eject request goes to the parent device node of the matched disk.
  if (CM_Get_Parent(&parent, instance, 0) != CR_SUCCESS) return false;
  PNP_VETO_TYPE veto = PNP_VetoTypeUnknown;
  char vetoName[MAX_PATH] = {};
  if (CM_Request_Device_EjectA(parent, &veto, vetoName, MAX_PATH, 0) != CR_SUCCESS) return false;
  // The veto type keeps its starting value unless the system vetoes the removal, so any change
  // counts as a failure.
  return veto == PNP_VetoTypeUnknown;
}

}  // namespace GT
