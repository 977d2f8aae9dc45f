#include "save_load.h"

#include <cerrno>
#include <cstring>

namespace fartolet::savegame {

namespace {

Failure failureFrom(const FileError &error) {
    switch (error.problem) {
    case FileProblem::NotFound: return {Failure::Kind::NotFound, error.error};
    case FileProblem::NotAFile: return {Failure::Kind::NotAFile, error.error};
    case FileProblem::NoAccess: return {Failure::Kind::NoAccess, error.error};
    case FileProblem::NoSpace: return {Failure::Kind::NoSpace, error.error};
    case FileProblem::None:
    case FileProblem::Failed: break;
    }
    return {Failure::Kind::Failed, error.error};
}

std::string systemError(int error) {
    return error == 0 ? std::string() : " (код ошибки системы " + std::to_string(error) + ")";
}

} // namespace

std::optional<Failure> Save(game::Form1State &state, FileStore &store, const std::string &path) {
    const std::string bytes = EncodeSaveFile({state.TextBox1, state.TextBox2, state.Text1, state.Text2});
    const FileError error = store.Replace(path, bytes);
    if (error.problem != FileProblem::None)
        return failureFrom(error);
    state.Label5.Show(caption::Saved);
    return std::nullopt;
}

std::optional<Failure> Load(game::Form1State &state, FileStore &store, const std::string &path) {
    const ReadResult read = store.ReadHead(path, kMaxReadBytes);
    if (read.error.problem != FileProblem::None)
        return failureFrom(read.error);

    auto parsed = ParseSaveFile(read.bytes, read.wholeFile);
    if (const auto *error = std::get_if<ParseError>(&parsed))
        return Failure{*error == ParseError::TooFewFields ? Failure::Kind::TooFewFields : Failure::Kind::FieldTooLong};

    auto &texts = std::get<CounterTexts>(parsed);
    state.TextBox1 = std::move(texts[0]);
    state.TextBox2 = std::move(texts[1]);
    state.Text1 = std::move(texts[2]);
    state.Text2 = std::move(texts[3]);
    state.Label5.Show(caption::Loaded);
    return std::nullopt;
}

std::string SaveFailureMessage(const Failure &failure) {
    std::string why;
    switch (failure.kind) {
    case Failure::Kind::NotAFile: why = "на месте файла «save.sav» находится папка или особый файл."; break;
    case Failure::Kind::NoAccess: why = "нет прав на запись в папку игры."; break;
    case Failure::Kind::NoSpace: why = "на диске не хватает места."; break;
    case Failure::Kind::NotFound: why = "папка игры больше не существует."; break;
    default: why = "система сообщила об ошибке записи" + systemError(failure.error) + "."; break;
    }
    return "Игра не сохранена: " + why + " Прежнее сохранение не изменилось.";
}

std::string LoadFailureMessage(const Failure &failure) {
    std::string why;
    switch (failure.kind) {
    case Failure::Kind::NotFound: why = "файла «save.sav» в папке игры нет. Сначала сохраните игру."; break;
    case Failure::Kind::NotAFile: why = "«save.sav» — это не файл, а папка или особый файл."; break;
    case Failure::Kind::NoAccess: why = "нет прав на чтение файла «save.sav»."; break;
    case Failure::Kind::TooFewFields: why = "в файле «save.sav» меньше четырёх значений."; break;
    case Failure::Kind::FieldTooLong:
        why = "в файле «save.sav» значение длиннее " + std::to_string(kMaxFieldBytes) + " байт.";
        break;
    default: why = "файл «save.sav» не читается" + systemError(failure.error) + "."; break;
    }
    return "Игра не загружена: " + why + " Счёт в окне не изменился.";
}

} // namespace fartolet::savegame
