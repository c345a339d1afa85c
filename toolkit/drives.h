#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace GT {

// Total bytes of the path's drive and the free bytes available to the caller.
bool GetDiskSpace(const std::string& path, int64_t& totalBytes, int64_t& freeBytes);
// The space a file of the given size takes on the path's drive.
bool GetSpaceRequired(const std::string& path, int64_t size, int64_t& required);
bool GetSpaceRequired(const std::string& path, int64_t& required);
bool GetSpaceRequiredForFile(const std::string& path, int64_t& required);

// {drive letter and colon, display name} of every drive, in letter order.
std::vector<std::pair<std::string, std::string>> ListDrives();
bool GetDeviceNumber(const std::string& devicePath, uint32_t& number);
// Asks the system to remove the removable device holding the path's drive.
bool EjectDrive(const std::string& path);

}  // namespace GT
