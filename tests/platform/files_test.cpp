// platform/files.h on POSIX: what each way of opening does with what already has the name (nothing,
// a plain file, a link to a file, a dangling link, a folder, a FIFO with or without a reader), and
// the replacing rename.
#include <gtest/gtest.h>

#include <fcntl.h>     // Required for: open, O_NONBLOCK
#include <sys/stat.h>  // Required for: mkfifo
#include <unistd.h>    // Required for: getpid, read, close

#include <cstdio>      // Required for: std::fputs, std::fclose
#include <filesystem>  // Required for: the folder, links
#include <fstream>     // Required for: std::ifstream, std::ofstream
#include <sstream>     // Required for: std::stringstream
#include <string>      // Required for: std::string

#include "platform/files.h"

namespace files_test {

namespace fs = std::filesystem;

// A FIFO with a reader is what a log's or a save's name may be made into to catch what is written:
// opening it for writing does not fail then, so only the check of what the name is refuses it.
enum class eAtName { Nothing, PlainFile, LinkToFile, DanglingLink, Folder, Fifo, FifoWithReader };

struct sOpenCase {
    const char* name;
    eAtName atName;
    plat::FileOpen how;
    bool opens;
    // The name's contents after "new" was written; nullptr where the name holds no plain file to read
    // (a link, a FIFO), whose rows check the link and its target instead.
    const char* fileAfter;
};

void PrintTo(const sOpenCase& c, std::ostream* os) { *os << c.name; }

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PlatformFiles : public ::testing::TestWithParam<sOpenCase> {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("kestrava-files-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        target_ = folder_ / "target";
        name_ = folder_ / "name";
        std::ofstream(target_, std::ios::binary) << "target";
    }
    void TearDown() override {
        if (reader_ >= 0) ::close(reader_);
        fs::remove_all(folder_);
    }

    void Plant(eAtName what) {
        switch (what) {
        case eAtName::Nothing: break;
        case eAtName::PlainFile: std::ofstream(name_, std::ios::binary) << "old"; break;
        case eAtName::LinkToFile: fs::create_symlink(target_, name_); break;
        case eAtName::DanglingLink: fs::create_symlink(folder_ / "nowhere", name_); break;
        case eAtName::Folder: fs::create_directory(name_); break;
        case eAtName::Fifo: ASSERT_EQ(::mkfifo(name_.c_str(), 0600), 0); break;
        case eAtName::FifoWithReader:
            ASSERT_EQ(::mkfifo(name_.c_str(), 0600), 0);
            reader_ = ::open(name_.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader_, 0);
            break;
        }
    }
    // What a reader of the FIFO got, when there is one.
    std::string ReaderGot() const {
        std::string got;
        char buffer[64];
        ssize_t n = 0;
        while (reader_ >= 0 && (n = ::read(reader_, buffer, sizeof buffer)) > 0) got.append(buffer, size_t(n));
        return got;
    }
    fs::path folder_, target_, name_;
    int reader_ = -1;
};

TEST_P(PlatformFiles, OpensOnlyAPlainFileOfItsOwnAndNeverWritesThroughALink) {
    const sOpenCase& c = GetParam();
    Plant(c.atName);
    std::string why;
    std::FILE* file = plat::OpenFileForWriting(name_.string(), c.how, &why);
    EXPECT_EQ(file != nullptr, c.opens) << why;
    if (file != nullptr) {
        std::fputs("new", file);
        EXPECT_EQ(std::fclose(file), 0);
    } else {
        EXPECT_FALSE(why.empty()) << "a refusal says why";
    }
    EXPECT_EQ(ReadAll(target_), "target") << "the link's target was written";
    if (c.fileAfter != nullptr) {
        EXPECT_EQ(ReadAll(name_), c.fileAfter);
    }
    if (c.atName == eAtName::LinkToFile || c.atName == eAtName::DanglingLink) {
        EXPECT_TRUE(fs::is_symlink(name_));
    }
    EXPECT_FALSE(fs::exists(folder_ / "nowhere")) << "a dangling link's target was made";
    EXPECT_EQ(ReaderGot(), "") << "the FIFO's reader got what was written";
}

using plat::FileOpen;
INSTANTIATE_TEST_SUITE_P(
    EveryWay, PlatformFiles,
    ::testing::Values(sOpenCase{"NewWhereNothingIs", eAtName::Nothing, FileOpen::CreateNew, true, "new"},
                      sOpenCase{"NewOverAFile", eAtName::PlainFile, FileOpen::CreateNew, false, "old"},
                      sOpenCase{"NewOverALink", eAtName::LinkToFile, FileOpen::CreateNew, false, nullptr},
                      sOpenCase{"NewOverADanglingLink", eAtName::DanglingLink, FileOpen::CreateNew, false, nullptr},
                      sOpenCase{"NewOverAFifo", eAtName::Fifo, FileOpen::CreateNew, false, nullptr},
                      sOpenCase{"AppendWhereNothingIs", eAtName::Nothing, FileOpen::Append, true, "new"},
                      sOpenCase{"AppendToAFile", eAtName::PlainFile, FileOpen::Append, true, "oldnew"},
                      sOpenCase{"AppendToALink", eAtName::LinkToFile, FileOpen::Append, false, nullptr},
                      sOpenCase{"AppendToADanglingLink", eAtName::DanglingLink, FileOpen::Append, false, nullptr},
                      sOpenCase{"AppendToAFolder", eAtName::Folder, FileOpen::Append, false, nullptr},
                      sOpenCase{"AppendToAFifoWithoutAReader", eAtName::Fifo, FileOpen::Append, false, nullptr},
                      sOpenCase{"AppendToAFifoWithAReader", eAtName::FifoWithReader, FileOpen::Append, false, nullptr},
                      sOpenCase{"TruncateAFifoWithAReader", eAtName::FifoWithReader, FileOpen::Truncate, false,
                                nullptr},
                      sOpenCase{"TruncateAFile", eAtName::PlainFile, FileOpen::Truncate, true, "new"},
                      sOpenCase{"TruncateALink", eAtName::LinkToFile, FileOpen::Truncate, false, nullptr},
                      sOpenCase{"TruncateADanglingLink", eAtName::DanglingLink, FileOpen::Truncate, false, nullptr}),
    [](const ::testing::TestParamInfo<sOpenCase>& info) { return std::string(info.param.name); });

class PlatformFileEntries : public PlatformFiles {};

TEST_F(PlatformFileEntries, RemovingALinkLeavesItsTarget) {
    Plant(eAtName::LinkToFile);
    EXPECT_TRUE(plat::RemoveFileEntry(name_.string()));
    EXPECT_FALSE(fs::is_symlink(name_));
    EXPECT_EQ(ReadAll(target_), "target");
    EXPECT_TRUE(plat::RemoveFileEntry(name_.string())) << "nothing at the name is not a failure";
}

TEST_F(PlatformFileEntries, TheRenameReplacesAFileOrALinkAndRefusesAFolder) {
    std::ofstream(name_, std::ios::binary) << "current";
    const fs::path older = folder_ / "older";
    fs::create_symlink(target_, older);
    std::string why;
    ASSERT_TRUE(plat::ReplaceFileEntry(name_.string(), older.string(), &why)) << why;
    EXPECT_FALSE(fs::is_symlink(older));
    EXPECT_EQ(ReadAll(older), "current");
    EXPECT_EQ(ReadAll(target_), "target");

    std::ofstream(name_, std::ios::binary) << "next";
    fs::remove(older);
    fs::create_directories(older / "inside");
    EXPECT_FALSE(plat::ReplaceFileEntry(name_.string(), older.string(), &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(ReadAll(name_), "next");
}

}  // namespace files_test
