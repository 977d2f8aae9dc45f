// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "save_load.h"

#include <cerrno>
#include <pwd.h>

namespace fartolet::savegame {

namespace {

// What the system's error means, where it has a cause worth naming; else
// its number, for whoever helps the player.
std::string systemError(int error) {
    switch (error) {
    case 0: return {};
    case EIO: return " (ошибка ввода-вывода диска)";
    case EXDEV:
    case EBUSY: return " (файл «save.sav» подключён к системе отдельно от своей папки, и заменить его нельзя)";
    case EMLINK: return " (у файла слишком много имён)";
    case EEXIST: return " (имя нового файла уже занято)";
    case EACCES: return " (папку игры нельзя открыть: нет прав на чтение её списка файлов)";
    case ENAMETOOLONG: return " (слишком длинное имя файла)";
    default: return " (код ошибки системы " + std::to_string(error) + ")";
    }
}

// The name of a user, or their number where the system knows no name.
std::string userName(unsigned uid) {
    if (const passwd *user = ::getpwuid(static_cast<uid_t>(uid)))
        return user->pw_name;
    return "номер " + std::to_string(uid);
}

// The causes that Save and Load share, worded the same for both.
std::string sharedCause(const Failure &failure) {
    switch (failure.problem) {
    case Problem::LinkLoop: return "«save.sav» — ссылка, которая ведёт по кругу или через слишком много ссылок.";
    case Problem::ForeignLink:
        return "«save.sav» — ссылка, которую создал другой пользователь, в папке, куда могут писать не только "
               "вы. Игра не идёт по чужим ссылкам, чтобы никто не мог подменить ею ваш файл.";
    case Problem::ReadOnlyDisk: return "диск с папкой игры доступен только для чтения.";
    case Problem::LinkSwapped:
        return "пока игра открывала «save.sav», на его месте появилась ссылка. Игра не идёт по такой ссылке: "
               "её мог подложить другой пользователь.";
    case Problem::TooManyFiles: return "у игры или у системы открыто слишком много файлов.";
    default: return {};
    }
}

} // namespace

std::optional<Failure> Save(game::Form1State &state, FileStore &store, const std::string &path) {
    const std::string bytes = EncodeSaveFile({state.TextBox1, state.TextBox2, state.Text1, state.Text2});
    const auto failure = store.Replace(path, bytes);
    if (!failure || SavedAllTheSame(failure->problem))
        state.Label5.Show(game::caption::Saved);
    return failure;
}

std::optional<Failure> Load(game::Form1State &state, FileStore &store, const std::string &path) {
    const ReadResult read = store.ReadHead(path, kMaxReadBytes);
    if (read.failure)
        return read.failure;

    auto parsed = ParseSaveFile(read.bytes, read.wholeFile);
    if (const auto *problem = std::get_if<Problem>(&parsed))
        return Failure{*problem, 0, PreviousSave::None};

    auto &texts = std::get<CounterTexts>(parsed);
    state.TextBox1 = std::move(texts[0]);
    state.TextBox2 = std::move(texts[1]);
    state.Text1 = std::move(texts[2]);
    state.Text2 = std::move(texts[3]);
    state.Label5.Show(game::caption::Loaded);
    return std::nullopt;
}

namespace {

// The failures after which the new save is in place all the same, each with
// the one thing that is not as it should be.
struct SavedAllTheSameRow {
    Problem problem;
    const char *title;
    std::string (*message)(const Failure &);
};
const SavedAllTheSameRow kSavedAllTheSame[] = {
    {Problem::NotConfirmed, "Сохранение не подтверждено",
     [](const Failure &failure) {
         return "Игра сохранена, но система не подтвердила, что запись дошла до диска" +
                systemError(failure.error) +
                ". Если компьютер выключится без завершения работы, может вернуться прежнее сохранение.";
     }},
    {Problem::SavedInPlace, "Сохранение без защиты от сбоя",
     [](const Failure &) -> std::string {
         return "Игра сохранена поверх прежнего файла «save.sav»: папка игры не позволяет создать в ней новый "
                "файл или заменить прежний. Такое сохранение не защищено от сбоя: если игру или компьютер "
                "прервать во время записи, файл может оказаться испорчен.";
     }},
};

const SavedAllTheSameRow *savedAllTheSame(Problem problem) {
    for (const SavedAllTheSameRow &row : kSavedAllTheSame)
        if (row.problem == problem)
            return &row;
    return nullptr;
}

// Why a save that did not happen failed, and what became of the last one.
std::string notSavedMessage(const Failure &failure) {
    std::string why = sharedCause(failure);
    if (why.empty()) {
        switch (failure.problem) {
        case Problem::NotAFile: why = "на месте файла «save.sav» находится папка или особый файл."; break;
        case Problem::FolderNoAccess: why = "нет прав на запись в папку игры."; break;
        case Problem::FileNoAccess: why = "файл «save.sav» защищён от записи."; break;
        case Problem::NoSpace: why = "на диске не хватает места."; break;
        case Problem::NotFound: why = "папка игры больше не существует."; break;
        case Problem::ForeignFile:
            why = "файл «save.sav» принадлежит другому пользователю (" + userName(failure.owner) +
                  "), и изменить или заменить его может только владелец.";
            break;
        case Problem::FileImmutable:
            why = "файл «save.sav» защищён от изменений атрибутом файловой системы («неизменяемый» или «только "
                  "дополнение», см. lsattr), и снять его может только администратор.";
            break;
        case Problem::OtherNames:
            why = "у файла «save.sav» есть и другие имена (жёсткие ссылки), а папка игры не позволяет создать "
                  "новый файл. Переписать его на месте значило бы изменить и файлы под теми именами.";
            break;
        case Problem::NoFreeName: why = "рядом с «save.sav» не нашлось свободного имени для нового файла."; break;
        default: why = "система сообщила об ошибке записи" + systemError(failure.error) + "."; break;
        }
    }
    std::string message = "Игра не сохранена: " + why;
    switch (failure.previous) {
    case PreviousSave::Unchanged: message += " Прежнее сохранение не изменилось."; break;
    case PreviousSave::Damaged:
        message += " Папка не позволяет создать новый файл, поэтому «save.sav» переписывался на месте "
                   "и теперь может быть испорчен.";
        break;
    case PreviousSave::None: break;
    }
    return message;
}

} // namespace

bool SavedAllTheSame(Problem problem) { return savedAllTheSame(problem) != nullptr; }

FailureReport ReportSaveFailure(const Failure &failure) {
    if (const SavedAllTheSameRow *row = savedAllTheSame(failure.problem))
        return {row->title, row->message(failure)};
    return {"Игра не сохранена", notSavedMessage(failure)};
}

std::string SaveFailureMessage(const Failure &failure) { return ReportSaveFailure(failure).message; }

FailureReport ReportLoadFailure(const Failure &failure) { return {"Игра не загружена", LoadFailureMessage(failure)}; }

std::string LoadFailureMessage(const Failure &failure) {
    std::string why = sharedCause(failure);
    if (why.empty()) {
        switch (failure.problem) {
        case Problem::NotFound: why = "файла «save.sav» в папке игры нет. Сначала сохраните игру."; break;
        case Problem::NotAFile: why = "«save.sav» — это не файл, а папка или особый файл."; break;
        case Problem::FileNoAccess:
        case Problem::FolderNoAccess: why = "нет прав на чтение файла «save.sav»."; break;
        case Problem::TooFewFields: why = "в файле «save.sav» меньше четырёх значений."; break;
        case Problem::TextTooLong:
            why = "в файле «save.sav» значение длиннее " + std::to_string(kMaxTextBytes) + " байт.";
            break;
        case Problem::FileTooLarge:
            why = "четыре значения файла «save.sav» не умещаются в первые " + std::to_string(kMaxReadBytes) +
                  " байт, а дальше игра не читает.";
            break;
        case Problem::Utf16Text:
            why = "файл «save.sav» записан в кодировке UTF-16 (в редакторе она может называться «Юникод»), "
                  "а игра читает UTF-8 и Windows-1251. Сохраните файл в кодировке UTF-8.";
            break;
        default: why = "файл «save.sav» не читается" + systemError(failure.error) + "."; break;
        }
    }
    return "Игра не загружена: " + why + " Счёт в окне не изменился.";
}

} // namespace fartolet::savegame
