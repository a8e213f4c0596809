#!/usr/bin/python3
"""The second device of the sync tests: a CalDAV client nobody here wrote (python3-caldav).

second_device.py URL USER PASSWORD COMMAND [ARGS]
  list                      one JSON object a to-do: uid, summary, done, due (UTC, or "")
  add UID SUMMARY           a new VTODO, with an X- property and a category of its own
  event UID SUMMARY         a new VEVENT in the same calendar (a calendar of events and to-dos)
  set UID FIELD VALUE       FIELD: summary, done (1/0), due (YYYYMMDDTHHMMSSZ or "")
  delete UID
  raw UID                   the resource as the server holds it (a plain GET)
  wipe                      delete every to-do
"""
import datetime
import json
import sys

import caldav
import icalendar


def tasks(url, user, password):
    client = caldav.DAVClient(url, username=user, password=password, timeout=20)
    # The list the app chose: its own, else the first that takes to-dos.
    calendars = client.principal().calendars()
    for calendar in calendars:
        if calendar.get_display_name() == "라몽":
            return calendar
    for calendar in calendars:
        if "VTODO" in calendar.get_supported_components():
            return calendar
    sys.exit("no task list")


def find(calendar, uid):
    for todo in calendar.todos(include_completed=True):
        if str(todo.icalendar_component.get("UID")) == uid:
            return todo
    sys.exit("no to-do " + uid)


def main():
    url, user, password, command, *args = sys.argv[1:]
    calendar = tasks(url, user, password)
    if command == "list":
        for todo in calendar.todos(include_completed=True):
            c = todo.icalendar_component
            due = c.get("DUE")
            due = due.dt.astimezone(datetime.timezone.utc).strftime("%Y%m%dT%H%M%SZ") if due else ""
            print(json.dumps({"uid": str(c.get("UID")), "summary": str(c.get("SUMMARY")),
                              "done": str(c.get("STATUS", "")) == "COMPLETED", "due": due},
                             ensure_ascii=False))
    elif command == "add":
        uid, summary = args
        calendar.save_todo(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//second device//EN\r\nBEGIN:VTODO\r\n"
            f"UID:{uid}\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:{summary}\r\n"
            "CATEGORIES:Work,Home\r\nX-SECOND-DEVICE;X-P=\"a:b\":keep\\;me\r\n"
            "END:VTODO\r\nEND:VCALENDAR\r\n")
    elif command == "event":
        uid, summary = args
        calendar.save_event(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//second device//EN\r\nBEGIN:VEVENT\r\n"
            f"UID:{uid}\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250301T090000Z\r\n"
            f"DTEND:20250301T100000Z\r\nSUMMARY:{summary}\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
    elif command == "set":
        uid, field, value = args
        todo = find(calendar, uid)
        c = todo.icalendar_component
        stamp = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        if field == "summary":
            c["SUMMARY"] = value
        elif field == "done":
            for key in ("STATUS", "COMPLETED"):
                if key in c:
                    del c[key]
            c.add("STATUS", "COMPLETED" if value == "1" else "NEEDS-ACTION")
            if value == "1":
                c.add("COMPLETED", stamp)
        elif field == "due":
            if "DUE" in c:
                del c["DUE"]
            if value:
                c.add("DUE", datetime.datetime.strptime(value, "%Y%m%dT%H%M%SZ").replace(
                    tzinfo=datetime.timezone.utc))
        if "LAST-MODIFIED" in c:
            del c["LAST-MODIFIED"]
        c.add("LAST-MODIFIED", stamp + datetime.timedelta(seconds=1))
        todo.save()
    elif command == "delete":
        find(calendar, args[0]).delete()
    elif command == "raw":
        # As the server holds it, not as the library would write it again.
        todo = find(calendar, args[0])
        sys.stdout.buffer.write(calendar.client.request(str(todo.url), "GET").raw)
    elif command == "wipe":
        for todo in calendar.todos(include_completed=True):
            todo.delete()
    else:
        sys.exit("unknown command " + command)


main()
