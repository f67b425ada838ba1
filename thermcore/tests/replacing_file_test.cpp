// The library's writes (pictures, photos, voice notes, text remarks) killed
// (SIGKILL) in the middle: the file they replace keeps its bytes, the
// scratch file left beside it carries the name every writer of the programs
// gives its scratch files, the next write in the folder takes it away, and a
// scratch file a running write holds survives that write.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "file_io.h"
#include "fixture_files.h"

using namespace thermcore;
using thermcore_test::ScratchDir;

namespace {

std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    readFileHead(path.c_str(), 1 << 20, bytes);
    return bytes;
}

// A child process in the middle of a write of path, until killed.
class WriterInTheMiddle {
public:
    explicit WriterInTheMiddle(const std::string& path) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            ReplacingFile out(path.c_str());
            const std::vector<uint8_t> part(64 * 1024, 'n');
            const char mark = 'w';
            if (out.write(part) && ::write(ready[1], &mark, 1) == 1)
                for (;;) pause();
            _exit(1);
        }
        close(ready[1]);
        char mark = 0;
        midway_ = pid_ > 0 && read(ready[0], &mark, 1) == 1;
        close(ready[0]);
    }
    ~WriterInTheMiddle() { stop(); }
    bool midway() const { return midway_; }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool midway_ = false;
};

TEST(ReplacingFile, AKilledWriteLeavesAKnownScratchFileWhichTheNextWriteTakesAndAHeldOneSurvives) {
    struct Case {
        const char* target;
        const char* scratch;  // the name the scratch file is given
    };
    const Case cases[] = {
        {"IR_0001.bmp", R"(\.IR_0001\.bmp\.[A-Za-z]{6}\.part\.bmp)"},
        {"红外 照片.jpg", R"(\.红外 照片\.jpg\.[A-Za-z]{6}\.part\.jpg)"},
        {"voice", R"(\.voice\.[A-Za-z]{6}\.part)"},
    };
    const std::vector<uint8_t> old{'o', 'l', 'd'};
    const std::vector<uint8_t> next{'n', 'e', 'x', 't'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ScratchDir dir;
        const std::string target = dir.write(c.target, old);
        const std::set<std::string> before = entries(dir.path(""));

        WriterInTheMiddle killed(target);
        ASSERT_TRUE(killed.midway());
        killed.stop();
        EXPECT_EQ(fileBytes(target), old);
        std::set<std::string> left = entries(dir.path(""));
        for (const std::string& name : before) left.erase(name);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(std::regex_match(*left.begin(), std::regex(c.scratch))) << *left.begin();

        // A write going on meanwhile, of another file in the folder.
        WriterInTheMiddle running(dir.path("other.bmp"));
        ASSERT_TRUE(running.midway());
        std::set<std::string> expected = entries(dir.path(""));
        expected.erase(*left.begin());

        ASSERT_TRUE(writeFileReplacing(target.c_str(), next));
        EXPECT_EQ(fileBytes(target), next);
        EXPECT_EQ(entries(dir.path("")), expected) << "the running write's scratch file stays";
        // The new file is the user's to read, as any new file of his.
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        const mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        running.stop();
    }
}

}  // namespace
