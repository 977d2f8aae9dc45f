// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Save and Load against the real file system, in a scratch folder: the
// game's side of a save, what the player is told, and what a failed read
// leaves. The file store itself has a suite of its own.
#include "scratch_folder.h"

#include "game/spin_cycle.h"
#include "../game/scripted_random.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace fartolet::testing::savegame;
using namespace fartolet::savegame;
namespace fs = std::filesystem;
using fartolet::game::CycleState;
using fartolet::game::Form1State;
using fartolet::game::Symbol;

TEST_F(SaveLoad, SaveThenLoadGivesBackTheGame) {
    Form1State played = playedOnce();
    ASSERT_FALSE(Save(played, store_, path_));
    EXPECT_EQ(read(), kPlayedOnce);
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

TEST_F(SaveLoad, AFailingReadChangesNothing) {
    using F = FailingCalls::Fault;
    write(kPlayedOnce);
    const auto openDescriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto descriptorsBefore = openDescriptors();
    const std::string link = (dir_ / "link.sav").string();
    fs::create_symlink(path_, link);
    for (const F &fault : {F{"open", 1, EIO}, F{"fstat", 1, EIO}, F{"read", 1, EIO}, F{"close", 1, EIO},
                           F{"readlink", 1, EIO}}) {
        Form1State s = state_;
        auto calls = std::make_unique<FailingCalls>(std::vector<F>{fault});
        const FailingCalls &seen = *calls;
        PosixFileStore store(std::move(calls));
        const auto failure = Load(s, store, link);
        ASSERT_TRUE(failure) << fault.call;
        EXPECT_EQ(failure->problem, Problem::SystemError) << fault.call;
        EXPECT_EQ(s, state_) << fault.call;
        EXPECT_EQ(openDescriptors(), descriptorsBefore) << fault.call;
        EXPECT_EQ(seen.strayCloses(), 0) << fault.call; // a failed close is not made twice
    }
}

TEST_F(SaveLoad, ThingsThatAreNoSaveFileChangeNothing) {
    const auto expectLoadFails = [&](Problem problem, const char *what) {
        Form1State s = playedOnce();
        const Form1State before = s;
        const auto start = std::chrono::steady_clock::now();
        const auto failure = Load(s, store_, path_);
        ASSERT_TRUE(failure) << what;
        EXPECT_EQ(failure->problem, problem) << what;
        EXPECT_EQ(s, before) << what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << what;
        const std::string message = LoadFailureMessage(*failure);
        EXPECT_EQ(message.rfind("Игра не загружена", 0), 0u) << what;
    };

    expectLoadFails(Problem::NotFound, "missing");

    fs::create_symlink(dir_ / "nowhere", path_);
    expectLoadFails(Problem::NotFound, "dangling link");
    fs::remove(path_);

    fs::create_symlink("/dev/zero", path_);
    expectLoadFails(Problem::NotAFile, "device");
    fs::remove(path_);

    fs::create_symlink("loop.sav", path_);
    fs::create_symlink("save.sav", dir_ / "loop.sav");
    expectLoadFails(Problem::LinkLoop, "loop of links");
    Form1State s = state_;
    auto failure = Save(s, store_, path_);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->problem, Problem::LinkLoop);
    EXPECT_NE(SaveFailureMessage(*failure).find("по кругу"), std::string::npos);
    fs::remove(path_);
    fs::remove(dir_ / "loop.sav");

    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    expectLoadFails(Problem::NotAFile, "pipe");
    fs::remove(path_);

    write("100\r\n\r\n\r\n");
    expectLoadFails(Problem::TooFewFields, "three lines");

    write(std::string("\xFF\xFE" "9\0" "9\0\r\0\n\0" "1\0\r\0\n\0" "0\0\r\0\n\0" "0\0\r\0\n\0", 28));
    expectLoadFails(Problem::Utf16Text, "UTF-16");

    write("1" + std::string(100, '\0'));
    expectLoadFails(Problem::TooFewFields, "one line without a line end");

    {
        // Four gigabytes of nothing, as a sparse file: only the head is read.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 4LL << 30), 0);
        ::close(fd);
    }
    expectLoadFails(Problem::FileTooLarge, "huge file");
    fs::remove(path_);

    fs::create_directory(path_);
    expectLoadFails(Problem::NotAFile, "directory");
    failure = Save(s, store_, path_);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->problem, Problem::NotAFile);
    EXPECT_EQ(SaveFailureMessage(*failure).find("Прежнее"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(path_));
    EXPECT_EQ(files(), std::vector<std::string>{"save.sav"});
}

TEST(SaveFailureMessages, NameTheRealCause) {
    const struct {
        Failure failure;
        const char *says;
        const char *never;
    } rows[] = {
        {{Problem::ReadOnlyDisk, EROFS, PreviousSave::Unchanged}, "только для чтения", "нет прав"},
        {{Problem::FolderNoAccess, EACCES, PreviousSave::None}, "нет прав на запись в папку", "Прежнее"},
        {{Problem::FileNoAccess, EACCES, PreviousSave::Unchanged}, "защищён от записи", "папку"},
        {{Problem::LinkLoop, ELOOP, PreviousSave::None}, "по кругу", "особый файл"},
        {{Problem::NoSpace, ENOSPC, PreviousSave::Damaged}, "может быть испорчен", "не изменилось"},
        {{Problem::NotConfirmed, EIO, PreviousSave::Unchanged}, "Игра сохранена, но", "не сохранена"},
        {{Problem::SystemError, EIO, PreviousSave::Unchanged}, "ошибка ввода-вывода", "код ошибки"},
        {{Problem::SystemError, ENOTTY, PreviousSave::Unchanged}, "код ошибки системы 25", "папк"},
        {{Problem::SystemError, EXDEV, PreviousSave::Unchanged}, "подключён к системе отдельно", "код ошибки"},
        {{Problem::TooManyFiles, EMFILE, PreviousSave::Unchanged}, "слишком много файлов", "код ошибки"},
        {{Problem::SavedInPlace, 0, PreviousSave::None}, "не защищено от сбоя", "не сохранена"},
        {{Problem::OtherNames, 0, PreviousSave::Unchanged}, "жёсткие ссылки", "код ошибки"},
        {{Problem::ForeignFile, EACCES, PreviousSave::Unchanged, 0}, "другому пользователю (root)", "защищён"},
        {{Problem::LinkSwapped, ELOOP, PreviousSave::Unchanged}, "появилась ссылка", "по кругу"},
        {{Problem::SystemError, 0, PreviousSave::Unchanged}, "ошибке записи.", "код ошибки"},
    };
    for (const auto &row : rows) {
        const std::string message = SaveFailureMessage(row.failure);
        EXPECT_NE(message.find(row.says), std::string::npos) << message;
        EXPECT_EQ(message.find(row.never), std::string::npos) << message;
    }
    EXPECT_NE(LoadFailureMessage({Problem::LinkLoop, ELOOP}).find("по кругу"), std::string::npos);
    EXPECT_NE(LoadFailureMessage({Problem::ReadOnlyDisk, EROFS}).find("только для чтения"), std::string::npos);
    EXPECT_NE(LoadFailureMessage({Problem::FileTooLarge, 0}).find("не умещаются"), std::string::npos);
    EXPECT_NE(LoadFailureMessage({Problem::TextTooLong, 0}).find("значение длиннее 65536 байт"), std::string::npos);
    EXPECT_NE(LoadFailureMessage({Problem::TooFewFields, 0}).find("меньше четырёх"), std::string::npos);
    EXPECT_NE(LoadFailureMessage({Problem::Utf16Text, 0}).find("UTF-16"), std::string::npos);
}

TEST_F(SaveLoad, ReadsRelativeToTheCurrentDirectory) {
    const fs::path previous = fs::current_path();
    fs::current_path(dir_);
    Form1State s = playedOnce();
    PosixFileStore store;
    ASSERT_FALSE(Save(s, store));
    fs::create_directory("d");
    ASSERT_FALSE(Save(s, store, "d/save.sav"));
    fs::current_path(previous);
    EXPECT_EQ(read(), kPlayedOnce);
    EXPECT_EQ(readFile((dir_ / "d" / "save.sav").string()), kPlayedOnce);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "d"), fs::directory_iterator()), 1);
}

} // namespace
