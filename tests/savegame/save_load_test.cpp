// Save and Load against the real file system, in a scratch folder.
#include "savegame/save_load.h"

#include "game/spin_cycle.h"
#include "../game/scripted_random.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace fartolet::savegame;
using fartolet::game::CycleState;
using fartolet::game::Form1State;
using fartolet::game::Symbol;

class SaveLoad : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("fartolet-save-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "save.sav").string();
        fartolet::game::StartUp(state_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }

    void write(const std::string &bytes) {
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        return names;
    }
    Form1State playedOnce() {
        Form1State s = state_;
        fartolet::game::Reset(s);
        fartolet::testing::ScriptedRandom random;
        random.Queue(Symbol::Lemon, Symbol::Grapes, Symbol::Apple);
        fartolet::game::Spin(s);
        fartolet::game::Stop(s, random);
        return s;
    }

    fs::path dir_;
    std::string path_;
    Form1State state_;
    PosixFileStore store_;
};

TEST_F(SaveLoad, SaveThenLoadGivesBackTheGame) {
    Form1State played = playedOnce();
    ASSERT_FALSE(Save(played, store_, path_));
    EXPECT_EQ(read(), " 99\r\n 1\r\n0\r\n0\r\n");
    EXPECT_EQ(played.Label5.Caption, "Игра сохранена");
    EXPECT_TRUE(played.Label5.Visible);

    ASSERT_FALSE(Load(state_, store_, path_));
    EXPECT_EQ(state_.TextBox1, "99");
    EXPECT_EQ(state_.TextBox2, "1");
    EXPECT_EQ(state_.Text1, "0");
    EXPECT_EQ(state_.Text2, "0");
    EXPECT_EQ(state_.Label5.Caption, "Игра загружена");
    EXPECT_EQ(files(), std::vector<std::string>{"save.sav"});
}

TEST_F(SaveLoad, ASecondSaveReplacesTheWholeFile) {
    write("a much longer earlier file\r\nwith\r\nmany\r\nlines\r\nand more\r\n");
    ASSERT_FALSE(Save(state_, store_, path_));
    EXPECT_EQ(read(), "100\r\n\r\n\r\n\r\n");
}

TEST_F(SaveLoad, NeitherChangesFlagsTimerOrReels) {
    Form1State spinning = state_;
    fartolet::game::Spin(spinning);
    Form1State over = state_;
    over.TextBox1 = "1";
    fartolet::testing::ScriptedRandom random;
    random.Queue(Symbol::Lemon, Symbol::Grapes, Symbol::Apple);
    fartolet::game::Spin(over);
    fartolet::game::Stop(over, random);
    ASSERT_EQ(fartolet::game::CycleStateOf(over), CycleState::Over);

    write("500\r\n1\r\n2\r\n3\r\n");
    for (Form1State s : {state_, spinning, over}) {
        Form1State expected = s;
        ASSERT_FALSE(Load(s, store_, path_));
        expected.TextBox1 = "500";
        expected.TextBox2 = "1";
        expected.Text1 = "2";
        expected.Text2 = "3";
        expected.Label5 = {"Игра загружена", true};
        EXPECT_EQ(s, expected); // Over stays Over: Spin, Stop and Save stay off

        if (s.MSave) {
            expected.Label5 = {"Игра сохранена", true};
            ASSERT_FALSE(Save(s, store_, path_));
            EXPECT_EQ(s, expected);
        }
    }
}

TEST_F(SaveLoad, AFailedWriteKeepsTheLastSave) {
    write("last good save\r\n\r\n\r\n\r\n");
    for (const int error : {ENOSPC, EIO}) {
        int calls = 0;
        // Writes a few bytes, then the disk is full.
        PosixFileStore failing([&](int fd, const void *data, std::size_t size) -> ssize_t {
            if (calls++ == 0)
                return ::write(fd, data, size < 3 ? size : 3);
            errno = error;
            return -1;
        });
        Form1State before = playedOnce();
        Form1State s = before;
        const auto failure = Save(s, failing, path_);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, error == ENOSPC ? Failure::Kind::NoSpace : Failure::Kind::Failed);
        EXPECT_EQ(s, before);
        EXPECT_EQ(read(), "last good save\r\n\r\n\r\n\r\n");
        EXPECT_EQ(files(), std::vector<std::string>{"save.sav"});
        EXPECT_NE(SaveFailureMessage(*failure).find("Прежнее сохранение не изменилось"), std::string::npos);
    }
}

TEST_F(SaveLoad, KeepsTheFileModeAndSavesThroughALink) {
    write("old\r\n\r\n\r\n\r\n");
    ::chmod(path_.c_str(), 0640);
    const fs::path link = dir_ / "link.sav";
    fs::create_symlink(path_, link);
    ASSERT_FALSE(Save(state_, store_, link.string()));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(), "100\r\n\r\n\r\n\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(SaveLoad, ThingsThatAreNoSaveFileChangeNothing) {
    const auto expectLoadFails = [&](Failure::Kind kind, const char *what) {
        Form1State s = playedOnce();
        const Form1State before = s;
        const auto start = std::chrono::steady_clock::now();
        const auto failure = Load(s, store_, path_);
        ASSERT_TRUE(failure) << what;
        EXPECT_EQ(failure->kind, kind) << what;
        EXPECT_EQ(s, before) << what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << what;
        const std::string message = LoadFailureMessage(*failure);
        EXPECT_EQ(message.rfind("Игра не загружена", 0), 0u) << what;
    };

    expectLoadFails(Failure::Kind::NotFound, "missing");

    fs::create_symlink(dir_ / "nowhere", path_);
    expectLoadFails(Failure::Kind::NotFound, "dangling link");
    fs::remove(path_);

    fs::create_symlink("/dev/zero", path_);
    expectLoadFails(Failure::Kind::NotAFile, "device");
    fs::remove(path_);

    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    expectLoadFails(Failure::Kind::NotAFile, "pipe");
    fs::remove(path_);

    write("100\r\n\r\n\r\n");
    expectLoadFails(Failure::Kind::TooFewFields, "three lines");

    write("1" + std::string(100, '\0'));
    expectLoadFails(Failure::Kind::TooFewFields, "one line without a line end");

    {
        // Four gigabytes of nothing, as a sparse file: only the head is read.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 4LL << 30), 0);
        ::close(fd);
    }
    expectLoadFails(Failure::Kind::FieldTooLong, "huge file");
    fs::remove(path_);

    fs::create_directory(path_);
    expectLoadFails(Failure::Kind::NotAFile, "directory");
    Form1State s = state_;
    const auto failure = Save(s, store_, path_);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, Failure::Kind::NotAFile);
    EXPECT_TRUE(fs::is_directory(path_));
    EXPECT_EQ(files(), std::vector<std::string>{"save.sav"});
}

TEST_F(SaveLoad, PermissionsAreReported) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads and writes past any permission";
    write("1\r\n2\r\n3\r\n4\r\n");
    ::chmod(path_.c_str(), 0);
    Form1State s = state_;
    auto failure = Load(s, store_, path_);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, Failure::Kind::NoAccess);

    ::chmod(path_.c_str(), 0600);
    ::chmod(dir_.c_str(), 0500);
    failure = Save(s, store_, path_);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, Failure::Kind::NoAccess);
    EXPECT_EQ(read(), "1\r\n2\r\n3\r\n4\r\n");
}

TEST_F(SaveLoad, ReadsRelativeToTheCurrentDirectory) {
    const fs::path previous = fs::current_path();
    fs::current_path(dir_);
    Form1State s = playedOnce();
    PosixFileStore store;
    ASSERT_FALSE(Save(s, store));
    fs::current_path(previous);
    EXPECT_EQ(read(), " 99\r\n 1\r\n0\r\n0\r\n");
}

} // namespace
