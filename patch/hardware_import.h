#pragma once
// Importing patches from files: each chosen file is classified by its extension and handed to a
// reader that fills a new bank (bank files, patch lists, and the hardware unit's ".o5p" patch
// files), or joins a group of files that one reader handles together (the unit's
// "EXOLINK_PATCH*.PRM" files, which make a default bank "Import").
//
// The ".o5p" format, all integers 32-bit little-endian:
//   header (48 bytes): "O5P ", 0, chunk count, 36 unused bytes;
//   chunk header (32 bytes): tag, 0, data size, unused, entry count, entry size, 8 unused bytes;
//   "XLK " data: 32-byte entries, bytes 16-31 the model name of the entry's patch (ended by a zero
//   byte or the field's end); an entry is taken when that name is this product's;
//   "PATs" data: per "XLK " entry, the patch's values in the walk order of the exchange blocks
//   without the common blocks, 4 bytes each (signed) except that positions 64-71 take no bytes
//   and position 72 (the name) takes 64 bytes;
//   other chunks are stepped over by their data size.
// Every count and size read from a file is checked against the bytes that remain before it is
// used, and a file that fails leaves the instance's exchange blocks as they were.
//
// Threads: the UI thread.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "patch/patch_bank.h"

class CQelStruct;
class CQelSystemObject;

// Fills the current state of a new bank (name "Initial", 64 default records) from one file.
using ImportReader = bool (*)(CQelSystemObject* object, const std::string& path, CPatchBank& bank);
// Handles all chosen files of one kind; sets `bankAdded` when it added a bank.
using ImportGroupReader = bool (*)(CQelSystemObject* object, const std::vector<std::string>& paths,
                                   bool& bankAdded);

struct ImportFileEntry {
  std::string path;
  ImportReader reader = nullptr;
};

struct ImportGroupEntry {
  ImportGroupReader reader = nullptr;
  std::vector<std::string> paths;
};

// Sets at most one of the two by the extension (case ignored): ".bin" bank file, ".txt" patch
// list, ".o5p" hardware patch file, ".PRM" with a name longer than 13 characters that begins
// with "EXOLINK_PATCH" the group. Anything else sets neither.
void ClassifyImportFile(const std::string& path, ImportReader& reader, ImportGroupReader& group);
// In path order: single files each with their reader, group files joined per group reader.
// True when at least one file was classified.
bool ClassifyImportFiles(const std::vector<std::string>& paths,
                         std::vector<ImportFileEntry>& singles,
                         std::vector<ImportGroupEntry>& groups);
// The extensions the import dialog offers besides bank files and patch lists.
std::vector<std::string> GetExtraImportExtensions();

// The readers behind the common signature.
bool ImportBankFile(CQelSystemObject* object, const std::string& path, CPatchBank& bank);
bool ImportPatchList(CQelSystemObject* object, const std::string& path, CPatchBank& bank);
// Records from patch 1 on take the file's patches for this product; the rest keep their
// defaults. False for any format error, with the bank and the instance unchanged. Afterwards
// the instance's exchange blocks hold the last patch taken.
bool ImportHardwarePatchFile(CQelSystemObject* object, const std::string& path, CPatchBank& bank);
bool ImportHardwarePatchGroup(CQelSystemObject* object, const std::vector<std::string>& paths,
                              bool& bankAdded);

// One struct of one "PATs" entry: its child structs first, then its own values, each at the
// running position `position`. Numbers outside a value's range are clamped, whatever the file
// holds. False at a short read.
bool ReadHardwarePatchValues(CQelStruct* target, std::istream& in, int32_t& position);
