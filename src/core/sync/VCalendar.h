#pragma once

#include <QByteArray>
#include <QList>

// Files of many to-dos (export and import): one VCALENDAR around many VTODO resources. The
// lines of each component are moved as they are, so nothing another app stored is lost.
namespace VCalendar {

// One calendar with every resource's VTODO, and each time zone they define once (by TZID).
QByteArray join(const QList<QByteArray>& resources);

// Every VTODO of every VCALENDAR in `text`, each as a resource of its own that carries the
// time zones of its calendar.
QList<QByteArray> split(const QByteArray& text);

} // namespace VCalendar
