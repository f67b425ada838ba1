/*
 * Keeps one process-wide hook, called before a folder is read, which may be set and called from
 * different threads.
 */
#include "heatshelf/folder_read_hook.h"

#include <memory>
#include <mutex>

namespace heatshelf {
namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<const std::function<void(const QString&, FolderRead)>>& hookSlot() {
    static std::shared_ptr<const std::function<void(const QString&, FolderRead)>> hook;
    return hook;
}

}  // namespace

void SetFolderReadHook(std::function<void(const QString&, FolderRead)> hook) {
    // An empty function clears the hook. The copy is made before the lock is taken.
    auto next = hook ? std::make_shared<const std::function<void(const QString&, FolderRead)>>(std::move(hook)) : nullptr;
    std::lock_guard lock(hookMutex());
    hookSlot() = std::move(next);
}

void BeforeFolderRead(const QString& folder, FolderRead kind) {
    std::shared_ptr<const std::function<void(const QString&, FolderRead)>> hook;
    {
        std::lock_guard lock(hookMutex());
        // The hook is called outside the lock on a copy of the pointer, so a hook replaced
        // meanwhile stays alive, and a hook may set another without deadlock.
        hook = hookSlot();
    }
    if (hook) (*hook)(folder, kind);
}

}  // namespace heatshelf
