// A hook every folder read of the browser's core passes before it reads a
// folder's entries (listing a folder, reading a folder's subfolders,
// checking a subfolder for subfolders of its own) or a camera file's bytes
// (testing whether it opens, opening it, reading its voice note), on the
// thread that reads. Tests slow reads down or hold them with it, as a slow
// memory card would.
#pragma once

#include <QString>

#include <functional>

namespace heatshelf {

// What a read is for: a folder's entries, whether a folder has subfolders,
// or a file of it (the path is then the file's).
enum class FolderRead { List, Check, File };

// Replaces the hook (none: an empty function); a read under way keeps the
// hook it started with.
void SetFolderReadHook(std::function<void(const QString& folder, FolderRead kind)> hook);
// Calls the hook, if any.
void BeforeFolderRead(const QString& folder, FolderRead kind = FolderRead::List);

}  // namespace heatshelf
