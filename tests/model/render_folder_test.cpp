// Tests of the render's private folder: where it is made, who may enter it, and that it goes.
#include "editor/model/render_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "temp_folder.h"

namespace corvane {
namespace {

using testing_support::TempFolder;
using testing_support::WriteBytes;

// Sets or unsets an environment variable while it lives.
class Variable {
  public:
    // Keeps the pointer to the name rather than a copy, so the name must outlive the object; the
    // tests pass literals.
    Variable(const char* name, const char* value) : name_(name) {
        // Copied before setenv, which may invalidate what getenv returned. saved_ stays empty when
        // the variable was unset, so the destructor can tell that from a variable set to an empty
        // string.
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Variable() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(RenderFolder, PrivateFolderUnderTheRuntimeFolderRemovedWithItsFiles) {
    TempFolder runtime;
    // Declared after runtime, so it is destroyed first and the environment is restored before the
    // temporary folder object ends.
    Variable variable("XDG_RUNTIME_DIR", runtime.Path().c_str());
    std::string path;
    {
        RenderFolder a, b;
        ASSERT_TRUE(a.Made()) << a.Problem();
        ASSERT_TRUE(b.Made());
        EXPECT_NE(a.Path(), b.Path());  // two editors never share a description
        EXPECT_EQ(std::filesystem::path(a.Path()).parent_path(), runtime.Path());
        struct stat info {};
        ASSERT_EQ(stat(a.Path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        path = a.Path();
        // Gives the folder some content, so its removal has to cope with a folder that is not
        // empty.
        WriteBytes(path + "/~cvn0001.tmp", "0\n0\n");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    // Covers b as well, whose path was not kept: nothing at all may remain under the parent.
    EXPECT_TRUE(std::filesystem::is_empty(runtime.Path()));
}

TEST(RenderFolder, FallsBackWhenTheRuntimeFolderIsUnusable) {
    TempFolder temporary;
    Variable runtime("XDG_RUNTIME_DIR", "/no/such/runtime");
    Variable tmpdir("TMPDIR", temporary.Path().c_str());
    RenderFolder folder;
    ASSERT_TRUE(folder.Made());
    EXPECT_EQ(std::filesystem::path(folder.Path()).parent_path(), temporary.Path());
    // Removes while the object is still alive; its destructor then runs with the folder already
    // gone.
    folder.Remove();
    EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));
}

TEST(RenderFolder, StaleFoldersGoWhenTheirLockIsFree) {
    TempFolder runtime;
    Variable variable("XDG_RUNTIME_DIR", runtime.Path().c_str());
    RenderFolder living;
    ASSERT_TRUE(living.Made());
    // What a killed owner leaves: its folder with a lock nobody holds.
    const std::string stale = runtime / "corvane-Ab12Cd";
    std::filesystem::create_directories(stale);
    WriteBytes(stale + "/.lock", "");
    WriteBytes(stale + "/~cvn0001.tmp", "0\n0\n");
    // Not ours to judge: no lock file, another name, another program's prefix.
    for (const char* other : {"corvane-NoLock", "corvane-test-Ab12Cd", "cvnrender-Ab12Cd"}) {
        // corvane-NoLock has the prefix and six characters after it, so only the missing lock file
        // spares it. The other two get a lock nobody holds, so only their names can spare them:
        // test-Ab12Cd is longer than six characters.
        std::filesystem::create_directories(runtime / other);
        if (std::string(other) != "corvane-NoLock") WriteBytes(runtime / other + "/.lock", "");
    }
    RemoveStaleRenderFolders("corvane", EditorRenderFolderParents());
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(runtime.Path()))
        left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    const std::string livingName = std::filesystem::path(living.Path()).filename();
    std::vector<std::string> expected = {"corvane-NoLock", "corvane-test-Ab12Cd",
                                         "cvnrender-Ab12Cd", livingName};
    // Directory iteration has no fixed order and the living folder's name is known only at run
    // time, so both lists are sorted before comparing.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

}  // namespace
}  // namespace corvane
