/*
 * Builds the Korean prompt from fixed lines around the date and the to-do's text, joined by
 * newlines; each empty QString() becomes a blank line.
 */
#include "core/tools/GuidePrompt.h"

#include <QLocale>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace GuidePrompt {

QString forTodo(const QString& text, QDate today)
{
    // The locale is named so that dddd gives a Korean weekday, such as 화요일, whatever the system's
    // language.
    const QString date =
        QLocale(QLocale::Korean, QLocale::SouthKorea).toString(today, u"yyyy년 M월 d일 dddd"_s);
    return QStringList{
        u"오늘은 "_s + date + u"이야. 나는 아래 할 일을 메모해 뒀어."_s,
        QString(),
        u"할 일: "_s + text,
        QString(),
        u"이 일을 실제로 처리하는 방법을 한국어로 간결하게 알려줘."_s,
        u"- 첫 줄: 한 줄 요약 (굵게)"_s,
        u"- 그 다음: 바로 따라 할 수 있는 번호 단계 3~6개"_s,
        u"- 필요하면 링크, 명령어, 준비물, 예상 소요 시간을 넣어"_s,
        u"- 헤더(#) 없이, 전체 15줄 이내"_s,
        u"- 질문으로 되묻지 말고, 정보가 부족하면 가장 흔한 경우를 가정해서 답해"_s,
        u"- 파일을 만들거나 고치지 말고 답만 해"_s,
    }
        .join(u'\n');
}

} // namespace GuidePrompt
