#include "file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <random>
#include <set>
#include <string_view>
#include <utility>
#include <string>

namespace thermcore {

std::FILE* openRegularFile(const char* path) {
    if (path == nullptr) return nullptr;
    // Opened without waiting for a writer (a pipe put there) and checked on
    // what was opened; reads then block as usual.
    int fd = -1;
    do {
        fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = fdopen(fd, "rb");
    if (f == nullptr) close(fd);
    return f;
}

int64_t fileLength(std::FILE* f) {
    if (f == nullptr) return -1;
    const int fd = fileno(f);
    if (fd < 0) {
        // A stream over memory: its end, the position kept.
        const int64_t at = ftello(f);
        if (at < 0 || fseeko(f, 0, SEEK_END) != 0) return -1;
        const int64_t end = ftello(f);
        return fseeko(f, at, SEEK_SET) == 0 ? end : -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

bool readFileTail(std::FILE* f, int64_t offset, std::vector<uint8_t>& out) {
    const int64_t length = fileLength(f);
    if (length < 0 || offset < 0 || offset > length) return false;
    const int64_t n = length - offset;
    if (n > kMaxDataLength) return false;
    if (fseeko(f, offset, SEEK_SET) != 0) return false;
    out.resize(static_cast<size_t>(n));
    const size_t got = std::fread(out.data(), 1, out.size(), f);
    // A file that shrank since fstat keeps what was read.
    out.resize(got);
    return !std::ferror(f);
}

bool readFileHead(const char* path, uint64_t n, std::vector<uint8_t>& out) {
    std::FILE* f = openRegularFile(path);
    if (f == nullptr) return false;
    const int64_t length = fileLength(f);
    const uint64_t want = length < 0 ? n : std::min<uint64_t>(n, static_cast<uint64_t>(length));
    out.resize(static_cast<size_t>(want));
    out.resize(std::fread(out.data(), 1, out.size(), f));
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

namespace {

// Removes the temporary files "<target>.tmp<pid>-<n>" of target whose
// process has ended: regular files of this user, left by a writer killed
// before its end.
void removeLeftTemporaries(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        const auto digits = [](const std::string& text) {
            return !text.empty() && text.size() <= 10 &&
                   std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        if (dash == std::string::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)))
            continue;
        const long pid = std::stol(rest.substr(0, dash));
        if (pid <= 0 || pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            unlink(path.c_str());
    }
    closedir(dir);
}

using FileId = std::pair<dev_t, ino_t>;

// Every file some process of this user (whose descriptors can be seen)
// holds open among ids; all of them when that cannot be told.
std::set<FileId> heldOpen(const std::set<FileId>& ids) {
    std::set<FileId> held;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return ids;
    while (const dirent* process = readdir(proc)) {
        if (process->d_name[0] < '0' || process->d_name[0] > '9') continue;
        const std::string fdFolder = std::string("/proc/") + process->d_name + "/fd";
        DIR* fds = opendir(fdFolder.c_str());
        if (fds == nullptr) continue;
        while (const dirent* fd = readdir(fds)) {
            struct stat st {};
            if (fd->d_name[0] != '.' && stat((fdFolder + '/' + fd->d_name).c_str(), &st) == 0 &&
                S_ISREG(st.st_mode) && ids.count({st.st_dev, st.st_ino}) != 0)
                held.insert({st.st_dev, st.st_ino});
        }
        closedir(fds);
    }
    closedir(proc);
    return held;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The suffix of a file name, after its last dot (empty without one).
std::string suffixOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

constexpr size_t kScratchLetters = 6;
constexpr std::string_view kScratchMark = ".part";

// Whether name is a scratch file's name, ".<target>.XXXXXX.part.<suffix>"
// (the target's own suffix, left out when it has none), as every writer of
// the programs names them.
bool isScratchName(const std::string& name) {
    if (name.empty() || name[0] != '.') return false;
    for (size_t mark = name.rfind(kScratchMark); mark != std::string::npos && mark >= kScratchLetters + 3;
         mark = mark == 0 ? std::string::npos : name.rfind(kScratchMark, mark - 1)) {
        const std::string tail = name.substr(mark + kScratchMark.size());
        const std::string letters = name.substr(mark - kScratchLetters, kScratchLetters);
        const std::string target = name.substr(1, mark - kScratchLetters - 2);
        if (name[mark - kScratchLetters - 1] != '.' || !std::all_of(letters.begin(), letters.end(), isLetter))
            continue;
        const std::string suffix = suffixOf(target);
        if (suffix.empty() ? tail.empty() : tail == "." + suffix) return true;
    }
    return false;
}

// Removes the scratch files in folder that a writer killed before its end
// left there: regular files of this user that no running program holds
// open (a write in progress is never touched).
void removeScratchLeftovers(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::pair<std::string, FileId>> found;
    std::set<FileId> ids;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isScratchName(name)) continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
        found.emplace_back(path, FileId{st.st_dev, st.st_ino});
        ids.insert({st.st_dev, st.st_ino});
    }
    closedir(dir);
    if (found.empty()) return;
    const std::set<FileId> held = heldOpen(ids);
    for (const auto& [path, id] : found) {
        if (held.count(id) == 0) unlink(path.c_str());
    }
}

}  // namespace

ReplacingFile::ReplacingFile(const char* target) {
    if (target == nullptr || *target == '\0') return;
    // A pipe or a device under the name is never replaced by a file.
    struct stat st {};
    if (stat(target, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        errno = EINVAL;
        return;
    }
    target_ = target;
    const size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    removeLeftTemporaries(target_);
    removeScratchLeftovers(folder);
    // ".<name>.XXXXXX.part.<suffix>": hidden, private while it is written,
    // and known by its name to every writer of the programs.
    const std::string suffix = suffixOf(name);
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device random;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        std::string letters(kScratchLetters, 'a');
        for (char& c : letters) c = kLetters[random() % (sizeof kLetters - 1)];
        temp_ = (slash == std::string::npos ? std::string() : target_.substr(0, slash + 1)) + "." + name + "." +
                letters + std::string(kScratchMark) + (suffix.empty() ? "" : "." + suffix);
        fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) temp_.clear();
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0) close(fd_);
    if (!temp_.empty()) unlink(temp_.c_str());
}

bool ReplacingFile::write(std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (!failed_ && fd_ >= 0 && done < bytes.size()) {
        const ssize_t w = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) failed_ = true;
        if (w > 0) done += static_cast<size_t>(w);
    }
    return !failed_ && fd_ >= 0;
}

bool ReplacingFile::commit() {
    if (fd_ < 0) return false;
    // The new file gets the mode of the file it replaces, else the one any
    // new file of the user gets.
    struct stat old {};
    mode_t mode = 0;
    if (stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(fd_, mode) != 0) failed_ = true;
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    if (!closed || failed_ || std::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    temp_.clear();  // it is the target now
    return true;
}

bool writeFileReplacing(const char* path, std::span<const uint8_t> bytes) {
    ReplacingFile out(path);
    return out.write(bytes) && out.commit();
}

namespace {

struct MemoryStream {
    std::span<const uint8_t> bytes;
    int64_t pos = 0;
};

ssize_t readMemory(void* cookie, char* out, size_t n) {
    auto* m = static_cast<MemoryStream*>(cookie);
    const auto size = static_cast<int64_t>(m->bytes.size());
    if (m->pos >= size) return 0;
    const size_t take = std::min<size_t>(n, static_cast<size_t>(size - m->pos));
    std::memcpy(out, m->bytes.data() + m->pos, take);
    m->pos += static_cast<int64_t>(take);
    return static_cast<ssize_t>(take);
}

int seekMemory(void* cookie, off64_t* offset, int whence) {
    auto* m = static_cast<MemoryStream*>(cookie);
    int64_t base = 0;
    if (whence == SEEK_CUR) base = m->pos;
    if (whence == SEEK_END) base = static_cast<int64_t>(m->bytes.size());
    int64_t to = 0;
    if (__builtin_add_overflow(base, int64_t{*offset}, &to) || to < 0) {
        errno = EINVAL;
        return -1;
    }
    m->pos = to;
    *offset = to;
    return 0;
}

int closeMemory(void* cookie) {
    delete static_cast<MemoryStream*>(cookie);
    return 0;
}

}  // namespace

std::FILE* openMemoryStream(std::span<const uint8_t> bytes) {
    auto* m = new (std::nothrow) MemoryStream{bytes, 0};
    if (m == nullptr) return nullptr;
    const cookie_io_functions_t io{readMemory, nullptr, seekMemory, closeMemory};
    std::FILE* f = fopencookie(m, "rb", io);
    if (f == nullptr) delete m;
    return f;
}

uint32_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u +
                        static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

}  // namespace thermcore
