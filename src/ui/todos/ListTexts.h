#pragma once

#include <QString>

// Texts the list model speaks and the delegate draws: one spelling, so a screen reader says what
// the row shows.
namespace ListTexts {

inline QString activeHeading()
{
    return QStringLiteral("할 일");
}
inline QString scheduledHeading()
{
    return QStringLiteral("예약");
}
inline QString empty()
{
    return QStringLiteral("남은 할 일이 없습니다");
}
inline QString emptyHint()
{
    return QStringLiteral("‘10분 뒤 전화하기’처럼 시간을 앞에 적어 보십시오.");
}
inline QString guidePending()
{
    return QStringLiteral("AI가 처리 방법을 적는 중…");
}
inline QString guideFailed()
{
    return QStringLiteral("가이드 생성 실패");
}

} // namespace ListTexts
