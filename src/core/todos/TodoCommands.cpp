#include "core/todos/TodoCommands.h"

#include "core/time/QuickReminder.h"
#include "core/time/TimeList.h"
#include "core/todos/Store.h"

namespace {

const QString addOption = QStringLiteral("--add");
const QString listOption = QStringLiteral("--list");

// One to-do is one line, whatever its text holds, and nothing in it reaches the terminal as
// a control: a text from a synced server or an imported file could otherwise set the
// window's title, move the cursor or hide the lines before it.
QString oneLine(QString text)
{
    for (QChar& c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            c = u' ';
    }
    return text;
}

} // namespace

namespace TodoCommands {

bool asks(const QStringList& arguments)
{
    return arguments.contains(addOption) || arguments.contains(listOption);
}

std::optional<QString> phraseToAdd(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(addOption);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(at + 1);
}

Answer answer(Store& store, const QStringList& arguments)
{
    if (arguments.contains(addOption)) {
        const std::optional<QString> phrase = phraseToAdd(arguments);
        if (!phrase)
            return {1, {QStringLiteral("--add 뒤에 추가할 할 일을 적어 주세요")}};
        return add(store, *phrase);
    }
    return list(store);
}

Answer add(Store& store, const QString& phrase)
{
    if (store.blocked())
        return {1, {QStringLiteral("할 일 파일을 지금은 쓸 수 없어서 추가하지 못했어요")}};
    QString text = phrase;
    std::optional<QDateTime> remindAt;
    std::optional<QString> repeat;
    const QDateTime now = store.now();
    const auto daily = TimeList::parse(store.timesText()).value_or(QList<TimeList::Time>());
    if (const auto quick = QuickReminder::parse(text, now, daily)) {
        text = quick->text;
        remindAt = quick->date;
        if (!quick->repeat.isEmpty())
            repeat = quick->repeat;
    }
    text = oneLine(text).trimmed();
    if (text.isEmpty())
        return {1, {QStringLiteral("추가할 할 일이 비어 있어요")}};
    // As the composer adds with its AI switch on: the guide is asked when a tool is set up.
    store.add(text, true, remindAt, repeat);
    // The running app saves on a thread of its own: the answer waits for that save, so a
    // failed one is never reported as added.
    store.finishSaves();
    if (store.saveFailed())
        return {1,
                {QStringLiteral("할 일을 파일에 저장하지 못했어요%1")
                     .arg(store.saveProblem() ? QStringLiteral(": ") + *store.saveProblem()
                                              : QString())}};
    if (!remindAt)
        return {0, {QStringLiteral("추가했어요: %1").arg(text)}};
    return {0,
            {QStringLiteral("추가했어요: %1 (%2에 알림)")
                 .arg(text, QuickReminder::reminderLabel(*remindAt, repeat, now))}};
}

Answer list(const Store& store)
{
    Answer answer;
    const QDateTime now = store.now();
    for (const QList<Todo>& part : {store.openTodos(), store.doneTodos()}) {
        for (const Todo& todo : part) {
            const QString label =
                todo.remindAt ? QuickReminder::reminderLabel(*todo.remindAt, todo.repeat, now)
                              : QString();
            answer.lines.append(QStringLiteral("%1\t%2\t%3")
                                    .arg(todo.done ? QStringLiteral("[x]") : QStringLiteral("[ ]"),
                                         label, oneLine(todo.text)));
        }
    }
    return answer;
}

QStringList encode(const Answer& answer)
{
    return QStringList{QString::number(answer.status)} + answer.lines;
}

std::optional<Answer> decode(const QStringList& strings)
{
    bool number = false;
    const int status = strings.isEmpty() ? 0 : strings.constFirst().toInt(&number);
    if (!number)
        return std::nullopt;
    return Answer{status, strings.mid(1)};
}

} // namespace TodoCommands
